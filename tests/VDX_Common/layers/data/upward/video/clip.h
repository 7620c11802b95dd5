#pragma once

#include "storage/leaf.h"
