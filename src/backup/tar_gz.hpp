// libarchive behind a small door: its `struct archive` and the archive
// room's namespace can't meet in one file, so only tar_gz.cpp includes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace backup {

// A .tar.gz written into a descriptor: ustar, gzip at `livello`.
class scrittore_tar {
public:
    scrittore_tar();
    ~scrittore_tar();
    scrittore_tar(const scrittore_tar&) = delete;
    scrittore_tar& operator=(const scrittore_tar&) = delete;

    bool apri(int fd, int livello);
    // A regular file's header, then exactly `misura` bytes of data.
    bool intestazione(const std::string& nome, std::uint64_t misura, long long mtime);
    bool dati(const char* p, std::size_t n);
    bool chiudi();
    // Why the last call failed (UTF-8).
    std::string errore() const;

private:
    struct stato;
    std::unique_ptr<stato> s_;
};

// A .tar.gz read from a descriptor; nothing but gzip and tar is accepted.
class lettore_tar {
public:
    lettore_tar();
    ~lettore_tar();
    lettore_tar(const lettore_tar&) = delete;
    lettore_tar& operator=(const lettore_tar&) = delete;

    struct voce {
        std::string nome;
        bool normale = false;      // a regular file
        bool collegamento = false; // a symbolic or hard link
        bool misura_nota = false;
        std::uint64_t misura = 0;
        long long mtime = 0;
    };
    bool apri(int fd);
    // The next member: 1, 0 at the end, -1 on an error.
    int prossima(voce& v);
    // The next piece of the member's data and where in it it goes: 1,
    // 0 at its end, -1 on an error.
    int blocco(std::string_view& dati, std::uint64_t& da);
    // The file is gzip (after the first member has been read).
    bool gzip() const;
    std::string errore() const;

private:
    struct stato;
    std::unique_ptr<stato> s_;
};

} // namespace backup
