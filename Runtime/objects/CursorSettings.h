#pragma once
// The default pointer cursor (from the player settings) and the one a script last chose, each a
// texture with a hotspot. Nothing draws a cursor on a touch screen; the record keeps the settings
// and the script call consistent. Main thread only.
#include <map>

// What the cursor needs of a texture: its instance id and the id the graphics device gave it.
struct CursorTexture
{
    int instanceID;
    int deviceTextureHandle;
};

struct CursorRecord
{
    int textureInstanceID;
    float hotspotX;
    float hotspotY;
};

class CursorManager
{
public:
    // Nothing for a null texture; otherwise sets both the default and the current cursor.
    static void SetDefaultCursor(const CursorTexture* texture, float hotspotX, float hotspotY);
    // The script call. A null texture restores the default; the cursor mode is not used.
    static void SetCursor(const CursorTexture* texture, float hotspotX, float hotspotY, int cursorMode);
    // Frees the cache and the instance (engine shutdown).
    static void Cleanup();

    static const CursorRecord& GetDefaultCursor();
    static const CursorRecord& GetCurrentCursor();
    static bool IsDefaultSet();
    // Cached cursors, keyed by device texture handle.
    static int GetCachedCursorCount();

private:
    CursorManager();
    static CursorManager& Get();

    CursorRecord m_DefaultCursor;
    CursorRecord m_CurrentCursor;
    bool m_DefaultSet;
    std::map<int, CursorRecord> m_CursorCache;
};
