// The factory's assignment operators: the object has no state, so both hand it back as
// it is.
#include "engine/sdk/koexpvima.h"

KoExpVimaRendererFactory& KoExpVimaRendererFactory::operator=(const KoExpVimaRendererFactory&) {
  return *this;
}

KoExpVimaRendererFactory& KoExpVimaRendererFactory::operator=(KoExpVimaRendererFactory&&) {
  return *this;
}
