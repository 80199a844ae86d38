#include "imaging/decoders.h"

namespace imaging {

DecodeResult DecodeJpeg2000(Bytes /*file*/) { return NotRecognised(); }

}  // namespace imaging
