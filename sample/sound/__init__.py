"""The sound recipes of the sample game (sox, espeak-ng, oggenc)."""
