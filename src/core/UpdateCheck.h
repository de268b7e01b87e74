#pragma once

// The running self-update's check, as the settings dialog's "检查更新" asks
// it: provided by the updater (update/Updater) that start-up runs.
class UpdateCheck
{
public:
    struct Nobody;
    virtual ~UpdateCheck() = default;

    // On a channel (0 stable, 1 test): 1 when a newer version was found, else 0.
    virtual int CheckForUpdate(int channel) = 0;
};

struct UpdateCheck::Nobody : UpdateCheck
{
    int CheckForUpdate(int) override { return 0; }
};
