#include "core/logbook.h"
