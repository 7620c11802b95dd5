#pragma once

#include "model/entity.h"
