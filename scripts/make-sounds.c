// Ten short notification chimes, synthesised and encoded with libmp3lame (declared by hand).
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
// The handle is only ever handed back to the library, so an opaque pointer is enough. The
// signatures must match libmp3lame's own, since no header checks them here.
typedef void* lame_t;
lame_t lame_init(void);
int lame_set_num_channels(lame_t, int);
int lame_set_in_samplerate(lame_t, int);
int lame_set_out_samplerate(lame_t, int);
int lame_set_brate(lame_t, int);
int lame_set_mode(lame_t, int);
int lame_set_quality(lame_t, int);
int lame_init_params(lame_t);
int lame_encode_buffer(lame_t, const short*, const short*, int, unsigned char*, int);
int lame_encode_flush(lame_t, unsigned char*, int);
int lame_close(lame_t);
#define RATE 44100
struct note { double start, freq, len; };
static void render(short* pcm, int n, const struct note* notes, int count, double bright) {
  for (int i = 0; i < n; i++) {
    double t = (double)i / RATE, v = 0;
    for (int k = 0; k < count; k++) {
      double dt = t - notes[k].start;
      if (dt < 0 || dt > notes[k].len) continue;
      // The first 5 ms ramp up linearly so that a note does not start with a click, and the decay
      // falls to exp(-6), about 0.0025, at the note's end whatever its length.
      double env = (dt < 0.005 ? dt / 0.005 : 1.0) * exp(-dt * 6.0 / notes[k].len);
      double w = 2 * M_PI * notes[k].freq * dt;
      v += env * (sin(w) + bright * sin(2 * w) + bright * 0.4 * sin(3 * w));
    }
    // With bright at 0.25 one note peaks below 1 + 0.25 + 0.1 = 1.35, so three overlapping notes
    // could still pass 1 after scaling; the clamp keeps the cast to short in range.
    v *= 0.35;
    if (v > 1) v = 1; if (v < -1) v = -1;
    pcm[i] = (short)(v * 32000);
  }
}
int main(void) {
  const struct note sets[10][3] = {
    {{0, 880, 0.35}, {0.12, 1318.5, 0.45}, {0, 0, 0}},
    {{0, 659.3, 0.3}, {0.1, 987.8, 0.4}, {0, 0, 0}},
    {{0, 1046.5, 0.5}, {0, 0, 0}, {0, 0, 0}},
    {{0, 784, 0.25}, {0.09, 1046.5, 0.25}, {0.18, 1568, 0.4}},
    {{0, 1318.5, 0.2}, {0.1, 1318.5, 0.3}, {0, 0, 0}},
    {{0, 523.3, 0.4}, {0.15, 784, 0.5}, {0, 0, 0}},
    {{0, 1174.7, 0.3}, {0.08, 880, 0.4}, {0, 0, 0}},
    {{0, 1568, 0.15}, {0.07, 2093, 0.25}, {0, 0, 0}},
    {{0, 698.5, 0.3}, {0.1, 880, 0.3}, {0.2, 1046.5, 0.45}},
    {{0, 987.8, 0.6}, {0, 0, 0}, {0, 0, 0}},
  };
  // Must agree with the filled rows above: an all-zero row passed to render would divide by its
  // zero length and make the first sample NaN.
  const int counts[10] = {2, 2, 1, 3, 2, 2, 2, 2, 3, 1};
  for (int s = 0; s < 10; s++) {
    double total = 0;
    for (int k = 0; k < counts[s]; k++) if (sets[s][k].start + sets[s][k].len > total) total = sets[s][k].start + sets[s][k].len;
    // Leaves 1/20 s after the last note: the third chime gets 22050 + 2205 = 24255 samples.
    int n = (int)(total * RATE) + RATE / 20;
    short* pcm = calloc(n, sizeof(short));
    render(pcm, n, sets[s], counts[s], 0.15 + 0.05 * (s % 3));
    lame_t l = lame_init();
    lame_set_num_channels(l, 1); lame_set_in_samplerate(l, RATE); lame_set_out_samplerate(l, RATE);
    lame_set_brate(l, 64); lame_set_mode(l, 3); lame_set_quality(l, 2); lame_init_params(l);
    int cap = n + n / 4 + 7200;
    unsigned char* out = malloc(cap);
    int len = lame_encode_buffer(l, pcm, pcm, n, out, cap);
    len += lame_encode_flush(l, out + len, cap - len);
    char name[64]; snprintf(name, sizeof name, "system-%d.mp3", s + 1);
    FILE* f = fopen(name, "wb"); fwrite(out, 1, len, f); fclose(f);
    lame_close(l); free(out); free(pcm);
  }
  return 0;
}
