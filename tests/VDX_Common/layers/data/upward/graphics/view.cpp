#include "graphics/view.h"
#include "model/entity.h"
#include "video/clip.h"
