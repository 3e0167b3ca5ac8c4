#include "exchange/Exchange.h"
