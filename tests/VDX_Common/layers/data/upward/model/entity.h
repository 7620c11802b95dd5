#pragma once

#include "storage/leaf.h"
#include <QString>
