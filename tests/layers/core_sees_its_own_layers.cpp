#include "core/logbook.h"
#include "core/log_index.h"
#include "platform/string_grid.h"
