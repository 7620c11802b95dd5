#pragma once

#include "vdxcommon_global.h"

namespace vdx {

// Who is logged in, as far as the entities must know before every load, save
// and removal. The question belongs to the model; the services answer it (the
// authentication manager registers itself when it starts and withdraws when
// it goes). While nobody answers, nobody is logged in: nothing is read or
// written.
class VDX_COMMON_EXPORT CurrentOperator
{
public:
    virtual ~CurrentOperator() = default;

    virtual bool isLoggedIn() const = 0;
    // The logged operator's row; -1 while nobody is logged in.
    virtual int loggedOperatorId() const = 0;
    virtual bool isAdmin() const = 0;
    virtual bool canReadArchives() const = 0;
    virtual bool canWriteArchives() const = 0;
    // Whether the archive holds any operator account yet.
    virtual bool isUserAccountPresent() const = 0;
};

// The registered answer; null while none is. Read from any thread.
VDX_COMMON_EXPORT const CurrentOperator *currentOperator();
// Registers `op` (null withdraws the current one).
VDX_COMMON_EXPORT void setCurrentOperator(const CurrentOperator *op);

} // namespace vdx
