#include "imaging/decoders.h"

namespace imaging {

DecodeResult DecodePng(Bytes /*file*/) { return NotRecognised(); }

}  // namespace imaging
