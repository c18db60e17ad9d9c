#pragma once
// Installs the runtime's side of the native message queue (ShellSendMessage deliveries).
void InstallNativeMessageHooks();
