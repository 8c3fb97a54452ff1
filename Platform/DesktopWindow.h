#pragma once
// For the other desktop stand-ins only: the SDL window behind a NativeWindow.
#include "Platform/Window.h"

struct SDL_Window;
SDL_Window* GetSdlWindow(NativeWindow* window);
