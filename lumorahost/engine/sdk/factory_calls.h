// The factory's two members as the service calls them. On x64 a member function that
// returns a pointer or nothing is called exactly as a plain function that takes the
// object's address first. MinGW would decorate the members its own way, which no
// Microsoft-built SDK exports, so on Windows the service calls these two plain functions
// instead: the import library made from win32/koexpvima_factory.def binds them to the
// members' decorated names in KoExpVima.dll. Natively they call the members of the
// stand-in's static library (native/factory_calls.cpp).
#pragma once

#include "engine/sdk/koexpvima.h"

extern "C" {

KOEXP_IMPORT IKoExpVimaInterface* KoExpVimaFactoryCreateRenderer(KoExpVimaRendererFactory* factory);
KOEXP_IMPORT void KoExpVimaFactoryDestroyRenderer(KoExpVimaRendererFactory* factory,
                                                  IKoExpVimaInterface* renderer);

}  // extern "C"
