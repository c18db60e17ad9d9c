#pragma once

// Script behaviours receive RPCs and serialise their state through the network views.
void InstallNetworkViewBindingHooks();
