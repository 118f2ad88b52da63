// tunora: burns audio CDs with CD-Text from audio files, playlists and cue sheets.
#include <QApplication>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  return 0;
}
