"""The opening movie of the sample game (ffmpeg)."""
