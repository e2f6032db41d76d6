#include "discovery/diagnosis/portholder.h"
#include "discovery/sockets/socketplatform.h" // Winsock's headers, which must come before the others of Windows
#include "discovery/text/utf8text.h"

#include <iphlpapi.h>
#include <tlhelp32.h>
#include <vector>
#include <windows.h>

namespace netlocus {

namespace {

// The rows of one of the system's UDP tables with owners (MIB_UDPTABLE_OWNER_PID for AF_INET,
// MIB_UDP6TABLE_OWNER_PID for AF_INET6); nothing when the system cannot give it.
template <typename Table> void appendTable(ULONG family, std::vector<UdpTableRow>& rows) {
    std::vector<unsigned char> buffer;
    DWORD size = 0;
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    // The table may grow between asking for its size and reading it.
    for (int attempt = 0; attempt < 4 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        buffer.resize(size + 64 * sizeof(MIB_UDP6ROW_OWNER_PID));
        size = static_cast<DWORD>(buffer.size());
        result = ::GetExtendedUdpTable(buffer.data(), &size, FALSE, family, UDP_TABLE_OWNER_PID, 0);
    }
    if (result != NO_ERROR)
        return;
    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i)
        rows.push_back({::ntohs(static_cast<u_short>(table->table[i].dwLocalPort)),
                        static_cast<int>(table->table[i].dwOwningPid)});
}

// The file name of a process's program ("netlocus-scan.exe"); empty when the process is gone or
// we may not ask.
std::wstring programFileName(DWORD pid) {
    std::wstring path;
    if (HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {
        wchar_t buffer[MAX_PATH * 4];
        DWORD length = static_cast<DWORD>(std::size(buffer));
        if (::QueryFullProcessImageNameW(process, 0, buffer, &length))
            path.assign(buffer, length);
        ::CloseHandle(process);
    }
    if (path.empty()) {
        // Another user's process: the process list still names its program.
        const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE)
            return path;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL found = ::Process32FirstW(snapshot, &entry); found;
             found = ::Process32NextW(snapshot, &entry))
            if (entry.th32ProcessID == pid) {
                path = entry.szExeFile;
                break;
            }
        ::CloseHandle(snapshot);
    }
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

} // namespace

bool systemReservesPorts() {
    return true;
}

int thisProcessId() {
    return static_cast<int>(::GetCurrentProcessId());
}

std::string processName(int pid) {
    const std::wstring name = programFileName(static_cast<DWORD>(pid));
    // wchar_t is UTF-16 on Windows.
    return terminalSafeText(std::u16string(name.begin(), name.end()));
}

std::vector<PortHolder> udpPortHolders(std::uint16_t port) {
    std::vector<UdpTableRow> rows;
    appendTable<MIB_UDPTABLE_OWNER_PID>(AF_INET, rows);
    appendTable<MIB_UDP6TABLE_OWNER_PID>(AF_INET6, rows);
    return holdersInTable(port, rows, thisProcessId(), processName);
}

} // namespace netlocus
