#include "platform/widgets.h"
