// mpeg4decode: decodes the first picture of an MPEG-4 video stream into a TGA
// file, for the preview and the TGA export; the MPEG-4 counterpart of
// mpeg2decode with the same command line.
//
//   mpeg4decode -b IN -f -r -o2 BASE     writes BASE.tga
//
// A stream that cannot be decoded leaves no BASE.tga and ends with status 1.
#include "common/DecoderMain.h"
#include "mpeg4decode/Mpeg4FirstPicture.h"

int main(int argc, char** argv) {
  return tools::DecoderMain(argc, argv, "mpeg4decode", "MPEG-4", tools::DecodeFirstMpeg4Picture);
}
