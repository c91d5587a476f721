#include "core/windows/main_window.h"
