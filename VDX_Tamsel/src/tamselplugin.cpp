#include "tamselplugin.h"
