/*
 * Registers a second SQLite file layer whose open files each wrap one of the "unix" layer's: calls
 * arrive at the wrapper, changing ones ask the hook first, and the rest go straight to the real
 * file. One instance serves the whole process, so its hook is shared by every connection that goes
 * through it. Default and Scoped tie the default layer and the hook to a scope. The instance has
 * to exist before a store can open by its name, as its constructor does the registering.
 */
#pragma once
// A disk between SQLite and the files, for the store tests: SQLite's own file layer does
// the work, and a hook is asked before every write, truncate, sync and delete. The hook
// can answer with an error (a full disk, a failing sync), or look at the files as they are
// at that moment: what a kill right then would leave behind.
//
// Stores reach it by its name (SqliteStore::Options::vfs); whole games through
// `TestDisk::Default`, which makes it the file layer every new connection uses.
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <string>

namespace lap::test {

class TestDisk {
public:
    enum class Op { Write, Truncate, Sync, Delete };
    // Returns SQLITE_OK to let the operation happen, or the error to report instead.
    using Hook = std::function<int(Op, const std::string& path)>;
    static constexpr const char* kName = "lapline-test-disk";

    static TestDisk& instance() {
        static TestDisk disk;
        return disk;
    }
    void setHook(Hook h) { hook_ = std::move(h); }

    // While it lives, every new connection goes through the test disk.
    struct Default {
        Default() { sqlite3_vfs_register(&instance().vfs_, 1); }
        ~Default() {
            // Connections opened meanwhile keep the test disk, which stays registered under its
            // name; only the default goes back. The hook is cleared too, so those connections pass
            // straight through from here on.
            sqlite3_vfs_register(instance().real_, 1);
            instance().hook_ = nullptr;
        }
        Default(const Default&) = delete;
        Default& operator=(const Default&) = delete;
    };
    // The hook for the scope only.
    struct Scoped {
        explicit Scoped(Hook h) { instance().setHook(std::move(h)); }
        // Clears the hook instead of restoring an earlier one, so an inner Scoped leaves the outer
        // scope without its hook.
        ~Scoped() { instance().setHook(nullptr); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;
    };

private:
    // SQLite sees only a sqlite3_file*, so base has to stay the first member for the cast in
    // file() to hold. The real layer's record lies in the same block, right behind this struct.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        std::string* path;
    };

    TestDisk() {
        real_ = sqlite3_vfs_find("unix");
        vfs_ = *real_;
        // Version 2 covers the fields up to xCurrentTimeInt64; the system-call fields cleared
        // below belong to version 3, so SQLite does not look at them.
        vfs_.iVersion = 2;
        vfs_.zName = kName;
        vfs_.pNext = nullptr;
        // SQLite allocates this many bytes per file. With 8-byte pointers File takes 24, so the
        // real layer's part begins at byte 24.
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &xOpen;
        vfs_.xDelete = &xDelete;
        vfs_.xAccess = [](sqlite3_vfs*, const char* n, int f, int* out) {
            return self().real_->xAccess(self().real_, n, f, out);
        };
        vfs_.xFullPathname = [](sqlite3_vfs*, const char* n, int size, char* out) {
            return self().real_->xFullPathname(self().real_, n, size, out);
        };
        vfs_.xDlOpen = nullptr;
        vfs_.xDlError = nullptr;
        vfs_.xDlSym = nullptr;
        vfs_.xDlClose = nullptr;
        vfs_.xRandomness = [](sqlite3_vfs*, int n, char* out) {
            return self().real_->xRandomness(self().real_, n, out);
        };
        vfs_.xSleep = [](sqlite3_vfs*, int us) { return self().real_->xSleep(self().real_, us); };
        vfs_.xCurrentTime = [](sqlite3_vfs*, double* t) {
            return self().real_->xCurrentTime(self().real_, t);
        };
        vfs_.xGetLastError = [](sqlite3_vfs*, int n, char* out) {
            return self().real_->xGetLastError(self().real_, n, out);
        };
        vfs_.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* t) {
            return self().real_->xCurrentTimeInt64(self().real_, t);
        };
        vfs_.xSetSystemCall = nullptr;
        vfs_.xGetSystemCall = nullptr;
        vfs_.xNextSystemCall = nullptr;
        sqlite3_vfs_register(&vfs_, 0);

        // Version 3 offers shared memory and mapped reads as well, which WAL mode and memory
        // mapping use. Those calls go through without asking the hook.
        io_.iVersion = 3;
        io_.xClose = [](sqlite3_file* f) {
            File* p = file(f);
            int rc = p->real->pMethods ? p->real->pMethods->xClose(p->real) : SQLITE_OK;
            // The path is the part this layer allocated itself; the memory of the File belongs to
            // SQLite.
            delete p->path;
            return rc;
        };
        io_.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
            return real(f)->pMethods->xRead(real(f), b, n, at);
        };
        io_.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
            // Asked before the real write, so the hook sees the files without it; an error goes
            // back to SQLite and the file stays untouched.
            if (int rc = ask(Op::Write, f); rc != SQLITE_OK) return rc;
            return real(f)->pMethods->xWrite(real(f), b, n, at);
        };
        io_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            if (int rc = ask(Op::Truncate, f); rc != SQLITE_OK) return rc;
            return real(f)->pMethods->xTruncate(real(f), size);
        };
        io_.xSync = [](sqlite3_file* f, int flags) {
            if (int rc = ask(Op::Sync, f); rc != SQLITE_OK) return rc;
            return real(f)->pMethods->xSync(real(f), flags);
        };
        io_.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) {
            return real(f)->pMethods->xFileSize(real(f), s);
        };
        io_.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        io_.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
        io_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        io_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        io_.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        io_.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        io_.xShmMap = [](sqlite3_file* f, int pg, int sz, int ext, void volatile** out) {
            return real(f)->pMethods->xShmMap(real(f), pg, sz, ext, out);
        };
        io_.xShmLock = [](sqlite3_file* f, int off, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), off, n, flags);
        };
        io_.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        io_.xShmUnmap = [](sqlite3_file* f, int del) {
            return real(f)->pMethods->xShmUnmap(real(f), del);
        };
        io_.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
            return real(f)->pMethods->xFetch(real(f), at, n, out);
        };
        io_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
            return real(f)->pMethods->xUnfetch(real(f), at, p);
        };
    }

    static TestDisk& self() { return instance(); }
    static File* file(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static sqlite3_file* real(sqlite3_file* f) { return file(f)->real; }
    static int ask(Op op, sqlite3_file* f) {
        const Hook& h = self().hook_;
        // Temporary files that SQLite opens without a name have an empty path and skip the hook.
        return h && !file(f)->path->empty() ? h(op, *file(f)->path) : SQLITE_OK;
    }

    static int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags,
                     int* outFlags) {
        File* p = file(f);
        p->real = reinterpret_cast<sqlite3_file*>(p + 1);
        // Zeroed so that a null pMethods after the call reliably means nothing was opened.
        std::memset(p->real, 0, size_t(self().real_->szOsFile));
        int rc = self().real_->xOpen(self().real_, name, p->real, flags, outFlags);
        if (rc != SQLITE_OK || !p->real->pMethods) {
            // A null pMethods tells SQLite not to call xClose on this file, which matters because
            // path is not set yet.
            f->pMethods = nullptr;
            return rc;
        }
        p->path = new std::string(name ? name : "");
        f->pMethods = &self().io_;
        return SQLITE_OK;
    }
    // Deletes come with a path and no open file, so they ask the hook themselves. With a rollback
    // journal in delete mode, removing the journal is what commits, so an error here can stop a
    // transaction at its last step.
    static int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
        const Hook& h = self().hook_;
        if (h && name)
            if (int rc = h(Op::Delete, name); rc != SQLITE_OK) return rc;
        return self().real_->xDelete(self().real_, name, syncDir);
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods io_{};
    Hook hook_;
};

}  // namespace lap::test
