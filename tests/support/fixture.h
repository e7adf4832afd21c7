// Helpers for tests that drive the fixture module through our host.
#pragma once

#include "host_error.h"
#include "panel.h"
