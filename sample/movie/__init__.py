"""The sample game's movies (ffmpeg): the opening, disguised, and a scene's movie."""
