#include "core/windows/forms.h"
