#include <vorbis/vorbisfile.h>
#include <stdio.h>
#include <string.h>
static char scratch[4096];
/* The calls the sound reader makes: 64 KB at a time, seeking back at the end (to the start
   or to a loop point at 10 ms), as the fuzz target does. */
static void readall(OggVorbis_File* vf, int loop, double loopstart) {
  long filled = 0; int holes = 0, endWithout = 0;
  while (filled < 65536) {
    int section = 0;
    long n = ov_read(vf, scratch, sizeof scratch, 0, 2, 1, &section);
    if (n == OV_HOLE && ++holes < 10) continue;
    if (n > 0) { holes = 0; endWithout = 0; filled += n; continue; }
    holes = 0;
    if (!endWithout && (loop || loopstart != 0)) {
      endWithout = 1;
      int s = loop ? ov_pcm_seek(vf, 0) : ov_time_seek(vf, loopstart);
      if (s == 0) continue;
    }
    return;
  }
}
int main(int argc, char** argv) {
  FILE* f = fopen(argv[1], "rb");
  OggVorbis_File vf;
  int r = ov_open_callbacks(f, &vf, NULL, 0, OV_CALLBACKS_DEFAULT);
  fprintf(stderr, "open %d\n", r);
  if (r) return 0;
  readall(&vf, 0, 0); readall(&vf, 0, 0.010); readall(&vf, 1, 0);
  fprintf(stderr, "done\n");
  ov_clear(&vf);
  return 0;
}
