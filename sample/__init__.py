"""The sample game: its sources and the scripts that build and check its data folder.

Run from the source root: `python3 -B -m sample.build_sample ...`, `python3 -B -m sample.check_sample ...`
(-B keeps compiled copies out of the source tree).
"""
