#pragma once
// Start-up and clean-up table: each unit's static initialiser registers a pair of functions that
// the runtime calls at start (sorted by order) and at exit (in reverse).

typedef void (*StartupCleanupFunction)();

struct StartupCleanupRecord
{
    int order;
    StartupCleanupFunction init;
    StartupCleanupFunction cleanup;
};

class StartupCleanupTable
{
public:
    enum
    {
        kMaxEntries = 40,
    };

    constexpr StartupCleanupTable() : m_Count(0), m_Entries() {}

    // False when the table is full; the entry is then dropped.
    bool Add(const StartupCleanupRecord& record);
    void RunStartup();
    void RunCleanup();
    int Count() const { return m_Count; }

private:
    int m_Count;
    StartupCleanupRecord m_Entries[kMaxEntries];
};

// Appends to the process-wide table and returns the record.
StartupCleanupRecord& RegisterStartupCleanupCallbacks(StartupCleanupRecord& record,
                                                      StartupCleanupFunction init,
                                                      StartupCleanupFunction cleanup, int order);
// Once, on the main thread, after its memory set-up.
void RunStartupCallbacks();
// Once, at runtime shut-down.
void RunCleanupCallbacks();
int GetStartupCleanupCount();

// A static object of this type registers its unit: `static StartupCleanupRegistration s_Reg(Init, Cleanup);`
struct StartupCleanupRegistration
{
    StartupCleanupRegistration(StartupCleanupFunction init, StartupCleanupFunction cleanup, int order = 0)
    {
        RegisterStartupCleanupCallbacks(record, init, cleanup, order);
    }
    StartupCleanupRecord record;
};
