/*
 * Reads Windows Defender Firewall's policy through its COM interface NetFwPolicy2 into a
 * WindowsFirewallReading, and answers activeHostFirewall() by passing that reading and the
 * discovery port to windowsFirewallBlock. Small holders release COM pointers, BSTRs and the COM
 * apartment as they leave scope. readWindowsFirewall first reads which profiles are active, then,
 * for each active one, whether filtering is on and what the default for inbound traffic is. It
 * reads the rules only when some enabled profile blocks inbound traffic by default. A failed call
 * for the policy, a profile or the rule list gives no reading at all, and a test may swap the
 * reader through a file-level pointer.
 */
#include "discovery/diagnosis/hostfirewall.h"
#include "discovery/protocol/probes.h"
#include "discovery/text/utf8text.h"

#include <netfw.h>
#include <oleauto.h>
#include <string>
#include <windows.h>

namespace netlocus {

namespace {

// Releases a COM interface pointer as it goes.
template <typename Interface> class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (m_pointer)
            m_pointer->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    Interface* operator->() const { return m_pointer; }
    Interface& operator*() const { return *m_pointer; }
    // Lets a COM call fill the pointer; the destructor then releases whatever was put there.
    Interface** out() { return &m_pointer; }
    void** outVoid() { return reinterpret_cast<void**>(&m_pointer); }

private:
    Interface* m_pointer = nullptr;
};

// The window's UI thread has its apartment already (S_FALSE); netlocus-scan's thread has none.
class ComApartment {
public:
    ComApartment()
        : m_result(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        // S_FALSE counts as success too and still needs its CoUninitialize; a failed call, such as
        // on a thread already in another apartment mode, gets none.
        if (SUCCEEDED(m_result))
            ::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT m_result;
};

class Bstr {
public:
    ~Bstr() { ::SysFreeString(m_text); }
    BSTR* out() { return &m_text; }
    std::wstring text() const {
        // SysStringLen gives the stored length, so the text does not stop at an embedded null.
        return m_text ? std::wstring(m_text, ::SysStringLen(m_text)) : L"";
    }

private:
    BSTR m_text = nullptr;
};

std::string utf8(const std::wstring& text) {
    // wchar_t is UTF-16 on Windows.
    return terminalSafeText(std::u16string(text.begin(), text.end()));
}

std::wstring expanded(const std::wstring& path) {
    std::wstring result(MAX_PATH, L'\0');
    // The call returns the length it needs, counting the terminating null, and that can exceed
    // MAX_PATH; in that case the buffer is grown to exactly that size and the expansion is done
    // again.
    DWORD length =
        ::ExpandEnvironmentStringsW(path.c_str(), result.data(), static_cast<DWORD>(result.size()));
    if (length > result.size()) {
        result.resize(length);
        length = ::ExpandEnvironmentStringsW(path.c_str(), result.data(), length);
    }
    // Zero means the expansion failed, so the path is kept as written.
    if (length == 0)
        return path;
    // For example, a result of 21 characters including the null leaves the 20 that were written.
    result.resize(length - 1); // without the terminating null
    return result;
}

std::wstring thisProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A path that fills the whole buffer may have been cut off, so the buffer doubles (260,
        // then 520, and so on) until the name fits with room to spare.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// A rule's fields; any that cannot be read leaves the rule as one that matches nothing.
WindowsFirewallRule ruleOf(INetFwRule& rule) {
    WindowsFirewallRule read;
    Bstr name, program, ports;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    NET_FW_RULE_DIRECTION direction = NET_FW_RULE_DIR_OUT;
    NET_FW_ACTION action = NET_FW_ACTION_BLOCK;
    LONG protocol = 0, profiles = 0;
    // All five flags must be readable for the rule to count; the name, program and ports are
    // optional, since a failed call leaves its Bstr null, which reads as empty text.
    if (FAILED(rule.get_Enabled(&enabled)) || FAILED(rule.get_Direction(&direction)) ||
        FAILED(rule.get_Action(&action)) || FAILED(rule.get_Protocol(&protocol)) ||
        FAILED(rule.get_Profiles(&profiles)))
        return read;
    rule.get_Name(name.out());
    rule.get_ApplicationName(program.out());
    rule.get_LocalPorts(ports.out());
    read.name = utf8(name.text());
    // The program path may hold variables such as %SystemRoot%; expanding it gives a full path in
    // the same form as thisProgramPath().
    read.program = utf8(expanded(program.text()));
    read.enabled = enabled != VARIANT_FALSE;
    read.inbound = direction == NET_FW_RULE_DIR_IN;
    read.allows = action == NET_FW_ACTION_ALLOW;
    read.protocol = static_cast<int>(protocol);
    read.localPorts = utf8(ports.text());
    read.profiles = static_cast<unsigned>(profiles);
    return read;
}

bool readRules(INetFwPolicy2& policy, std::vector<WindowsFirewallRule>& rules) {
    ComRef<INetFwRules> all;
    ComRef<IUnknown> enumerator;
    ComRef<IEnumVARIANT> variants;
    // Each step needs the one before it, and any object already obtained is released by its ComRef
    // when the function returns early.
    if (FAILED(policy.get_Rules(all.out())) || FAILED(all->get__NewEnum(enumerator.out())) ||
        FAILED(enumerator->QueryInterface(IID_IEnumVARIANT, variants.outVoid())))
        return false;
    VARIANT item;
    ::VariantInit(&item);
    ULONG fetched = 0;
    // Next returns S_FALSE at the end of the list; a failure partway through also ends the loop
    // but still counts as a reading, with the rules gathered so far.
    while (variants->Next(1, &item, &fetched) == S_OK && fetched == 1) {
        ComRef<INetFwRule> rule;
        // Entries that are not a dispatch object, or do not yield INetFwRule, are skipped.
        if (item.vt == VT_DISPATCH && item.pdispVal &&
            SUCCEEDED(item.pdispVal->QueryInterface(__uuidof(INetFwRule), rule.outVoid())))
            rules.push_back(ruleOf(*rule));
        ::VariantClear(&item);
    }
    return true;
}

// The function that activeHostFirewall() calls; setWindowsFirewallReaderForTesting replaces it for
// later calls.
WindowsFirewallReader reader = readWindowsFirewall;

} // namespace

// Wine 8 makes the NetFwPolicy2 object, but answers E_NOTIMPL to CurrentProfileTypes,
// FirewallEnabled, BlockAllInboundTraffic and DefaultInboundAction, and its rules, though counted
// (0), to _NewEnum: there the reading gives nothing and the notice names no firewall.
std::optional<WindowsFirewallReading> readWindowsFirewall() {
    // Declared first so that it is destroyed last, after the policy pointer has been released
    // inside the apartment.
    const ComApartment apartment;
    ComRef<INetFwPolicy2> policy;
    if (FAILED(::CoCreateInstance(__uuidof(NetFwPolicy2), nullptr, CLSCTX_INPROC_SERVER,
                                  __uuidof(INetFwPolicy2), policy.outVoid())))
        return std::nullopt;
    WindowsFirewallReading reading;
    LONG active = 0;
    if (FAILED(policy->get_CurrentProfileTypes(&active)))
        return std::nullopt;
    reading.activeProfiles = static_cast<unsigned>(active);
    // Profiles are bits of one mask: with active = private | public (2 | 4), only those two are
    // examined and the domain profile is skipped.
    for (const NET_FW_PROFILE_TYPE2 profile :
         {NET_FW_PROFILE2_DOMAIN, NET_FW_PROFILE2_PRIVATE, NET_FW_PROFILE2_PUBLIC}) {
        if ((reading.activeProfiles & static_cast<unsigned>(profile)) == 0)
            continue;
        VARIANT_BOOL enabled = VARIANT_FALSE;
        NET_FW_ACTION inbound = NET_FW_ACTION_BLOCK;
        if (FAILED(policy->get_FirewallEnabled(profile, &enabled)) ||
            FAILED(policy->get_DefaultInboundAction(profile, &inbound)))
            return std::nullopt;
        // The profile is recorded in one mask when filtering is on, and in another when its
        // default lets inbound traffic through.
        if (enabled != VARIANT_FALSE)
            reading.enabledProfiles |= static_cast<unsigned>(profile);
        if (inbound == NET_FW_ACTION_ALLOW)
            reading.inboundAllowedProfiles |= static_cast<unsigned>(profile);
    }
    // The rules matter only where the firewall filters; a few hundred take a while to read.
    if ((reading.enabledProfiles & ~reading.inboundAllowedProfiles) != 0 &&
        !readRules(*policy, reading.rules))
        return std::nullopt;
    // Records this executable's own path next to the rules that were read.
    reading.program = utf8(thisProgramPath());
    return reading;
}

void setWindowsFirewallReaderForTesting(WindowsFirewallReader testReader) {
    reader = testReader;
}

HostFirewallState activeHostFirewall() {
    const std::optional<WindowsFirewallReading> reading = reader();
    if (!reading)
        return {};
    // The reading and the discovery port decide whether replies are kept out; a result where
    // nothing blocks is reported as no firewall.
    const WindowsFirewallBlock block = windowsFirewallBlock(*reading, discoveryPort);
    if (!block.any())
        return {};
    return {HostFirewall::windowsDefender, block};
}

} // namespace netlocus
