#include "imaging/decoders.h"

namespace imaging {

DecodeResult DecodeJpeg(Bytes /*file*/) { return NotRecognised(); }

}  // namespace imaging
