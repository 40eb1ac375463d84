"""The picture recipes of the sample game (Pillow)."""
