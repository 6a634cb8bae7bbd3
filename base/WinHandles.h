/*
 * Each handle kind gets a traits struct naming its handle type, its "none" value and the call that
 * frees it, and UniqueHandle owns one such handle. A move hands the handle over through release(),
 * which leaves the source at invalid(), so only the last owner frees it. reset() stores the new
 * handle before it closes the old one. openRegistryKey turns the choice between open and create
 * into one call, and on any failure it returns an empty owner.
 */
#pragma once
// One small owner per kind of Win32 handle: non-copyable, movable, and the
// handle released exactly once with the function its kind needs.
#include <winsock2.h>
#include <windows.h>

#include <utility>

template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    // The source is left at invalid(), so its destructor closes nothing.
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    // A self-move is harmless: release() sets handle_ to none and returns h, then reset(h) swaps h
    // back in, and the old value it would close is none.
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~UniqueHandle() { reset(); }

    Handle get() const { return handle_; }
    // "None" differs by kind: null for most, INVALID_HANDLE_VALUE or INVALID_SOCKET for the
    // others, so the test always goes through Traits.
    explicit operator bool() const { return handle_ != Traits::invalid(); }
    Handle release() { return std::exchange(handle_, Traits::invalid()); }
    // The new handle is stored before the old one is closed, and closing is skipped when the old
    // value is the kind's none.
    void reset(Handle handle = Traits::invalid()) {
        const Handle old = std::exchange(handle_, handle);
        if (old != Traits::invalid()) Traits::close(old);
    }

private:
    Handle handle_ = Traits::invalid();
};

struct WindowTraits {
    using Handle = HWND;
    static Handle invalid() { return nullptr; }
    static void close(Handle h) { DestroyWindow(h); }
};
struct FontTraits {
    using Handle = HFONT;
    static Handle invalid() { return nullptr; }
    static void close(Handle h) { DeleteObject(h); }
};
struct BrushTraits {
    using Handle = HBRUSH;
    static Handle invalid() { return nullptr; }
    static void close(Handle h) { DeleteObject(h); }
};
struct IconTraits {
    using Handle = HICON;
    static Handle invalid() { return nullptr; }
    static void close(Handle h) { DestroyIcon(h); }
};
struct GlobalMemoryTraits {
    using Handle = HGLOBAL;
    static Handle invalid() { return nullptr; }
    static void close(Handle h) { GlobalFree(h); }
};
// FindFirstFile reports failure as INVALID_HANDLE_VALUE rather than null, so that is this kind's
// none.
struct FindTraits {
    using Handle = HANDLE;
    static Handle invalid() { return INVALID_HANDLE_VALUE; }
    static void close(Handle h) { FindClose(h); }
};
// CreateFile reports failure as INVALID_HANDLE_VALUE, so file handles use it as none; kernel
// objects below use null.
struct FileTraits {
    using Handle = HANDLE;
    static Handle invalid() { return INVALID_HANDLE_VALUE; }
    static void close(Handle h) { CloseHandle(h); }
};

// Processes, tokens, threads, events: the kernel objects whose "none" is null.
struct KernelObjectTraits {
    using Handle = HANDLE;
    static Handle invalid() { return nullptr; }
    static void close(Handle h) { CloseHandle(h); }
};

struct RegistryKeyTraits {
    using Handle = HKEY;
    static Handle invalid() { return nullptr; }
    static void close(Handle h) { RegCloseKey(h); }
};

// The socket is closed with closesocket, not CloseHandle.
struct SocketTraits {
    using Handle = SOCKET;
    static Handle invalid() { return INVALID_SOCKET; }
    static void close(Handle h) { closesocket(h); }
};

using WindowHandle = UniqueHandle<WindowTraits>;
using FontHandle = UniqueHandle<FontTraits>;
using BrushHandle = UniqueHandle<BrushTraits>;
using IconHandle = UniqueHandle<IconTraits>;
using GlobalMemory = UniqueHandle<GlobalMemoryTraits>;
using FindHandle = UniqueHandle<FindTraits>;
using FileHandle = UniqueHandle<FileTraits>;
using KernelHandle = UniqueHandle<KernelObjectTraits>;
using RegistryKey = UniqueHandle<RegistryKeyTraits>;
using SocketHandle = UniqueHandle<SocketTraits>;

// A key of the registry, opened, or created should it be missing when
// `create` says so; empty when that failed.
inline RegistryKey openRegistryKey(HKEY root, const char* path, REGSAM access, bool create = false) {
    HKEY key = nullptr;
    // Create uses no class string, default options and no security attributes, and it discards
    // whether the key was new or already there.
    const LONG result = create ? RegCreateKeyExA(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr)
                               : RegOpenKeyExA(root, path, 0, access, &key);
    // On failure key is not relied on: the owner is built empty, so callers test it with operator
    // bool.
    return RegistryKey(result == ERROR_SUCCESS ? key : nullptr);
}
