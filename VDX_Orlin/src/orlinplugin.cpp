#include "orlinplugin.h"
