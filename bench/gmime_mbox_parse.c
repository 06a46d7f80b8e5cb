/* GMime's parser over an mbox held in memory, as the peer of the mail
 * client's MIME reader: every message is constructed in mbox mode and every
 * part visited. Prints the message and part counts and the rate in MB/s of
 * message bytes (the mbox size without the From_ lines), the best of the
 * given number of rounds.
 *
 *   gmime_mbox_parse MBOX [ROUNDS]
 */
#include <gmime/gmime.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static void count_part(GMimeObject* parent, GMimeObject* part, gpointer data)
{
  (void)parent;
  long* parts = data;
  (*parts)++;
  if (GMIME_IS_PART(part)) {
    /* Visiting a leaf means reaching its content. */
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
    if (content != NULL)
      (void)g_mime_data_wrapper_get_stream(content);
  }
}

static double now(void)
{
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
  if (argc < 2) {
    fprintf(stderr, "usage: gmime_mbox_parse MBOX [ROUNDS]\n");
    return 2;
  }
  int rounds = argc > 2 ? atoi(argv[2]) : 3;
  FILE* in = fopen(argv[1], "rb");
  if (in == NULL) {
    perror(argv[1]);
    return 1;
  }
  fseek(in, 0, SEEK_END);
  long size = ftell(in);
  fseek(in, 0, SEEK_SET);
  guint8* bytes = malloc((size_t)size);
  if (bytes == NULL || fread(bytes, 1, (size_t)size, in) != (size_t)size) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  fclose(in);
  /* The message bytes: the mbox less its From_ lines. */
  long from_lines = 0;
  for (long i = 0; i < size; i++) {
    if ((i == 0 || bytes[i - 1] == '\n') && size - i >= 5 && memcmp(bytes + i, "From ", 5) == 0) {
      long end = i;
      while (end < size && bytes[end] != '\n')
        end++;
      from_lines += end - i + 1;
    }
  }

  g_mime_init();
  double best = 0;
  long messages = 0, parts = 0;
  for (int round = 0; round < rounds; round++) {
    GByteArray* array = g_byte_array_new_take(g_memdup2(bytes, (gsize)size), (gsize)size);
    GMimeStream* stream = g_mime_stream_mem_new_with_byte_array(array);
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    g_mime_parser_set_format(parser, GMIME_FORMAT_MBOX);
    messages = 0;
    parts = 0;
    double start = now();
    while (!g_mime_parser_eos(parser)) {
      GMimeMessage* message = g_mime_parser_construct_message(parser, NULL);
      if (message == NULL)
        break;
      messages++;
      g_mime_message_foreach(message, count_part, &parts);
      g_object_unref(message);
    }
    double seconds = now() - start;
    g_object_unref(parser);
    g_object_unref(stream);
    double rate = (size - from_lines) / seconds / 1e6;
    if (rate > best)
      best = rate;
  }
  printf("gmime messages %ld parts %ld MBps %.1f\n", messages, parts, best);
  free(bytes);
  return 0;
}
