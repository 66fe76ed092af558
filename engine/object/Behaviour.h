#pragma once
// Behaviour lives with Component (an enabled flag on top of it).
#include "engine/object/Component.h"
