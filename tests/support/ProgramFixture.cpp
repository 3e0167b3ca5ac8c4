#include "support/ProgramFixture.h"
