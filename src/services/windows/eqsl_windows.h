#pragma once
// The eQSL windows: the access window TForm25, the panel TForm26 and the card view TForm27.
#include "services/windows/eqsl_access_window.h"
#include "services/windows/eqsl_card_window.h"
#include "services/windows/eqsl_panel_window.h"
