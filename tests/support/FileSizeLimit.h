#pragma once

#include <QtGlobal>

#include <csignal>

#include <sys/resource.h>

// Lets the process write no file past limit bytes while it lives (nothing for a negative
// limit): writes beyond it fail as on a full disk, for root too. The signal such a write raises
// is ignored meanwhile.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 limit)
    {
        if (limit < 0)
            return;
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit reduced = m_previous;
        reduced.rlim_cur = rlim_t(limit);
        m_active = setrlimit(RLIMIT_FSIZE, &reduced) == 0;
    }
    ~FileSizeLimit()
    {
        if (!m_active)
            return;
        setrlimit(RLIMIT_FSIZE, &m_previous);
        signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return m_active; }

private:
    rlimit m_previous {};
    sighandler_t m_previousHandler = SIG_DFL;
    bool m_active = false;
};
