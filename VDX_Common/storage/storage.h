#pragma once

// The storage functions in one include: data root and folders, the run's log,
// the archive with its per-thread connections, transactions and query logger.

#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/log.h"
#include "storage/passphrase.h"
