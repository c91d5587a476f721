#include "exchange/adif_writer.h"
