/*
 * Turns the reasons a search found nothing into one localized notice. noticeText maps the language
 * code through tableKeyFor, the same alias step the button captions use, and takes the matching
 * row or the English one. noticeOf then picks sentences from that row in a fixed order, fills
 * their %1 and %2 from the SearchSurroundings with the helpers above it, and joins them with the
 * row's gap. Every row is a table of constant string views, so rendering copies them into QStrings
 * and never changes the table.
 */
#include "ui/language/notices.h"

#include "discovery/protocol/probes.h"
#include "discovery/text/joinedtext.h"
#include "ui/language/captions.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <string_view>

namespace netlocus {

namespace {

// One language's sentences. %1 and %2 are filled in; the text is UTF-8 source in composed form.
struct Row {
    // Matched exactly against the key tableKeyFor returns, so it must be the key the caption table
    // uses for this language ("se", not "sv").
    std::u16string_view code;
    // The opening sentence when the firewall or an unaddressed link is a reason and noNetwork is
    // not; in that case noNetwork's own sentence takes its place.
    std::u16string_view noAnswer;
    std::u16string_view portHeld;       // %1: the programs that hold the port
    // Fills %1 only when the holder list is empty, so it must read as the object of the portHeld
    // sentence.
    std::u16string_view anotherProgram; // for %1 when the system does not name them
    std::u16string_view noNetwork;
    // Used for ufw and firewalld only; the Windows firewall has its own sentence below.
    std::u16string_view firewall;    // %1: the firewall's name, %2: the command that opens it
    std::u16string_view unaddressed; // %1: the links' names
    // The NetworkManager and systemd-networkd setting names quoted here stay untranslated in every
    // row.
    std::u16string_view linkLocal;   // how to take the address a factory-new device expects
    // Windows Defender Firewall. %1: the profiles' networks, as Windows names them; %2: the
    // command that lets the answers in.
    std::u16string_view windowsFirewall;
    // Same order as the profile bits in windowsFirewallSentence: index 0 is domain, 1 is private,
    // 2 is public.
    std::array<std::u16string_view, 3> networks; // domain, private, public
    // Only ever follows the portHeld sentence, and only when portMayBeReserved is set.
    std::u16string_view reservedPort; // %1: the command that lists Windows' reserved ports
    // Defaults to one space; only the Chinese row overrides it, with an empty gap.
    std::u16string_view gap = u" ";   // between sentences
};

// Searched first to last, and the first matching code wins, so codes must stay unique. A code that
// a locale reports but that is not listed here reaches a row only through the alias step in
// tableKeyFor.
constexpr std::array rows{
    Row{u"nl",
        u"Geen apparaat heeft geantwoord.",
        u"Zoeken is niet mogelijk: UDP-poort 2198 is in gebruik door %1. Sluit het en druk op "
        u"Zoeken.",
        u"een ander programma",
        u"Geen netwerk om te doorzoeken: geen verbinding heeft een IPv4-adres.",
        u"De firewall %1 blokkeert mogelijk de antwoorden. Om ze door te laten: %2",
        u"Aangesloten zonder IPv4-adres: %1.",
        u"Een nieuw apparaat gebruikt link-local-adressen "
        u"(169.254.x.y): zet die aan (NetworkManager: ipv4.link-local; "
        u"systemd-networkd: LinkLocalAddressing=ipv4).",
        u"Mogelijk blokkeert Windows Defender Firewall de antwoorden (%1). Voer als administrator "
        u"uit: %2",
        {u"domeinnetwerk", u"particulier netwerk", u"openbaar netwerk"},
        u"Als geen programma hem gebruikt, heeft Windows hem misschien gereserveerd. Controleer "
        u"met: %1"},
    Row{u"de",
        u"Kein Gerät hat geantwortet.",
        u"Suche nicht möglich: UDP-Port 2198 wird von %1 belegt. Beenden Sie es und drücken Sie "
        u"auf Suche.",
        u"einem anderen Programm",
        u"Kein Netzwerk zum Durchsuchen: Keine Verbindung hat eine IPv4-Adresse.",
        u"Die Firewall %1 blockiert möglicherweise die Antworten. Zum Freigeben: %2",
        u"Angeschlossen ohne IPv4-Adresse: %1.",
        u"Ein neues Gerät nutzt Link-Local-Adressen "
        u"(169.254.x.y): Schalten Sie diese ein (NetworkManager: "
        u"ipv4.link-local; systemd-networkd: LinkLocalAddressing=ipv4).",
        u"Die Windows Defender Firewall blockiert möglicherweise die Antworten (%1). Als "
        u"Administrator ausführen: %2",
        {u"Domänennetzwerk", u"privates Netzwerk", u"öffentliches Netzwerk"},
        u"Belegt ihn kein Programm, hat Windows ihn vielleicht reserviert. Prüfen mit: %1"},
    Row{u"fr",
        u"Aucun appareil n’a répondu.",
        u"Recherche impossible\u00A0: le port UDP 2198 est utilisé par %1. Fermez-le, puis "
        u"appuyez sur Chercher.",
        u"un autre programme",
        u"Aucun réseau à parcourir\u00A0: aucune connexion n’a d’adresse IPv4.",
        u"Le pare-feu %1 bloque peut-être les réponses. Pour les autoriser\u00A0: %2",
        u"Branché sans adresse IPv4\u00A0: %1.",
        u"Un appareil neuf utilise une adresse lien-local "
        u"(169.254.x.y)\u00A0: activez l’adressage lien-local (NetworkManager\u00A0: "
        u"ipv4.link-local\u00A0; systemd-networkd\u00A0: LinkLocalAddressing=ipv4).",
        u"Le Pare-feu Windows Defender bloque peut-être les réponses (%1). Exécutez en tant "
        u"qu’administrateur\u00A0: %2",
        {u"réseau de domaine", u"réseau privé", u"réseau public"},
        u"Si aucun programme ne l’utilise, Windows l’a peut-être réservé. Vérifiez avec\u00A0: %1"},
    Row{u"it",
        u"Nessun dispositivo ha risposto.",
        u"Impossibile cercare: la porta UDP 2198 è in uso da parte di %1. Chiudilo, poi premi "
        u"Cerca.",
        u"un altro programma",
        u"Nessuna rete in cui cercare: nessuna connessione ha un indirizzo IPv4.",
        u"Il firewall %1 potrebbe bloccare le risposte. Per consentirle: %2",
        u"Collegato senza indirizzo IPv4: %1.",
        u"Un dispositivo nuovo usa un indirizzo link-local "
        u"(169.254.x.y): attiva l’indirizzamento link-local (NetworkManager: ipv4.link-local; "
        u"systemd-networkd: LinkLocalAddressing=ipv4).",
        u"Windows Defender Firewall potrebbe bloccare le risposte (%1). Esegui come "
        u"amministratore: %2",
        {u"rete di dominio", u"rete privata", u"rete pubblica"},
        u"Se nessun programma la usa, Windows potrebbe averla riservata. Verifica con: %1"},
    Row{u"es",
        u"Ningún dispositivo ha respondido.",
        u"No se puede buscar: el puerto UDP 2198 está en uso por %1. Ciérrelo y pulse Búsqueda.",
        u"otro programa",
        u"No hay red en la que buscar: ninguna conexión tiene una dirección IPv4.",
        u"El cortafuegos %1 puede bloquear las respuestas. Para permitirlas: %2",
        u"Conectado sin dirección IPv4: %1.",
        u"Un dispositivo nuevo usa direcciones de enlace local "
        u"(169.254.x.y): actívelas (NetworkManager: "
        u"ipv4.link-local; systemd-networkd: LinkLocalAddressing=ipv4).",
        u"El Firewall de Windows Defender puede estar bloqueando las respuestas (%1). Ejecute como "
        u"administrador: %2",
        {u"red de dominio", u"red privada", u"red pública"},
        u"Si ningún programa lo usa, Windows puede haberlo reservado. Compruébelo con: %1"},
    Row{u"ru",
        u"Ни одно устройство не ответило.",
        u"Поиск невозможен: UDP-порт 2198 занят (%1). Закройте эту программу и нажмите «Поиск».",
        u"другая программа",
        u"Нет сети для поиска: ни у одного подключения нет адреса IPv4.",
        u"Брандмауэр %1, возможно, блокирует ответы. Чтобы разрешить их: %2",
        u"Подключено без адреса IPv4: %1.",
        u"Новое устройство использует адрес 169.254.x.y: "
        u"включите link-local-адресацию (NetworkManager: ipv4.link-local; "
        u"systemd-networkd: LinkLocalAddressing=ipv4).",
        u"Брандмауэр Защитника Windows, возможно, блокирует ответы (%1). Выполните от имени "
        u"администратора: %2",
        {u"доменная сеть", u"частная сеть", u"общедоступная сеть"},
        u"Если порт не занят программой, его мог зарезервировать Windows. Проверьте: %1"},
    Row{u"pl",
        u"Żadne urządzenie nie odpowiedziało.",
        u"Nie można szukać: port UDP 2198 jest zajęty (%1). Zamknij ten program i naciśnij "
        u"Szukaj.",
        u"inny program",
        u"Brak sieci do przeszukania: żadne połączenie nie ma adresu IPv4.",
        u"Zapora %1 może blokować odpowiedzi. Aby je przepuścić: %2",
        u"Podłączone bez adresu IPv4: %1.",
        u"Nowe urządzenie używa adresów link-local "
        u"(169.254.x.y): włącz je (NetworkManager: ipv4.link-local; "
        u"systemd-networkd: LinkLocalAddressing=ipv4).",
        u"Zapora Windows Defender może blokować odpowiedzi (%1). Uruchom jako administrator: %2",
        {u"sieć domeny", u"sieć prywatna", u"sieć publiczna"},
        u"Jeśli żaden program go nie używa, Windows mógł go zarezerwować. Sprawdź: %1"},
    Row{u"se",
        u"Ingen enhet svarade.",
        u"Kan inte söka: UDP-port 2198 används av %1. Stäng det och tryck på Sök.",
        u"ett annat program",
        u"Inget nätverk att söka i: ingen anslutning har en IPv4-adress.",
        u"Brandväggen %1 kanske blockerar svaren. För att släppa in dem: %2",
        u"Ansluten utan IPv4-adress: %1.",
        u"En ny enhet använder en länklokal adress "
        u"(169.254.x.y): slå på länklokal adressering (NetworkManager: ipv4.link-local; "
        u"systemd-networkd: LinkLocalAddressing=ipv4).",
        u"Windows Defender-brandväggen kanske blockerar svaren (%1). Kör som administratör: %2",
        {u"domännätverk", u"privat nätverk", u"offentligt nätverk"},
        u"Om inget program använder den kan Windows ha reserverat den. Kontrollera med: %1"},
    Row{u"no",
        u"Ingen enhet svarte.",
        u"Kan ikke søke: UDP-port 2198 brukes av %1. Lukk det og trykk på Søk.",
        u"et annet program",
        u"Ingen nettverk å søke i: ingen tilkobling har en IPv4-adresse.",
        u"Brannmuren %1 blokkerer kanskje svarene. For å slippe dem inn: %2",
        u"Tilkoblet uten IPv4-adresse: %1.",
        u"En ny enhet bruker en lenkelokal adresse "
        u"(169.254.x.y): slå på lenkelokal adressering (NetworkManager: ipv4.link-local; "
        u"systemd-networkd: LinkLocalAddressing=ipv4).",
        u"Windows Defender-brannmuren blokkerer kanskje svarene (%1). Kjør som administrator: %2",
        {u"domenenettverk", u"privat nettverk", u"offentlig nettverk"},
        u"Hvis ingen program bruker den, kan Windows ha reservert den. Sjekk med: %1"},
    Row{u"fi",
        u"Yksikään laite ei vastannut.",
        u"Haku ei onnistu: UDP-portti 2198 on varattu (%1). Sulje ohjelma ja paina "
        u"hakupainiketta.",
        u"toinen ohjelma",
        u"Ei verkkoa haettavaksi: millään yhteydellä ei ole IPv4-osoitetta.",
        u"Palomuuri %1 saattaa estää vastaukset. Salli ne komennolla: %2",
        u"Kytketty ilman IPv4-osoitetta: %1.",
        u"Uusi laite käyttää link-local-osoitetta "
        u"(169.254.x.y): ota link-local-osoitteistus käyttöön (NetworkManager: ipv4.link-local; "
        u"systemd-networkd: LinkLocalAddressing=ipv4).",
        u"Windows Defenderin palomuuri saattaa estää vastaukset (%1). Suorita "
        u"järjestelmänvalvojana: %2",
        {u"toimialueverkko", u"yksityinen verkko", u"julkinen verkko"},
        u"Jos mikään ohjelma ei käytä sitä, Windows on ehkä varannut sen. Tarkista: %1"},
    Row{u"cn",
        u"没有设备应答。",
        u"无法搜索：UDP 端口 2198 已被占用（%1）。请关闭该程序，然后按“查找”。",
        u"其他程序",
        u"没有可搜索的网络：没有任何连接拥有 IPv4 地址。",
        u"防火墙 %1 可能阻止了应答。要允许应答，请运行：%2",
        u"已连接但没有 IPv4 地址：%1。",
        u"出厂设备使用链路本地地址（169.254.x.y）：请启用链路本地寻址"
        u"（NetworkManager：ipv4.link-local；systemd-networkd：LinkLocalAddressing=ipv4）。",
        u"Windows Defender 防火墙可能阻止了应答（%1）。请以管理员身份运行：%2",
        {u"域网络", u"专用网络", u"公用网络"},
        u"如果没有程序占用该端口，可能是 Windows 保留了它。请检查：%1",
        u""},
};

// Taken for every key without a row, "en" and the empty string included. Its empty code is never
// compared, since it is not in rows.
constexpr Row english{
    u"",
    u"No device answered.",
    u"Cannot search: UDP port 2198 is in use by %1. Close it, then press Search.",
    u"another program",
    u"No network to search: no connection has an IPv4 address.",
    u"The firewall %1 may be blocking the answers. To let them in: %2",
    u"Plugged in without an IPv4 address: %1.",
    u"A factory-new device uses a link-local address "
    u"(169.254.x.y): turn on link-local addressing (NetworkManager: ipv4.link-local; "
    u"systemd-networkd: LinkLocalAddressing=ipv4).",
    u"Windows Defender Firewall may be blocking the answers (%1). Run as administrator: %2",
    {u"domain network", u"private network", u"public network"},
    u"If no program holds it, Windows may have reserved it. Check with: %1"};

// Copies a table view into a QString; the size is passed along, so the views need no terminator.
QString text(std::u16string_view view) {
    return QString::fromUtf16(view.data(), static_cast<qsizetype>(view.size()));
}

// "netlocus (pid 1234)", or "pid 1234" for a program the system does not name.
QString holdersText(const Row& row, const std::vector<PortHolder>& holders) {
    QStringList parts;
    for (const PortHolder& holder : holders) {
        const QString pid = QStringLiteral("pid %1").arg(holder.pid);
        // A holder without a name shows as its pid alone: holders {"netlocus", 1234} and {"", 99}
        // give "netlocus (pid 1234), pid 99". The two-argument arg fills both places in one pass,
        // so a "%2" inside a program name is left as it stands.
        parts.push_back(holder.name.empty() ? pid
                                            : QStringLiteral("%1 (%2)").arg(
                                                  QString::fromStdString(holder.name), pid));
    }
    // With no holders, the row's anotherProgram fills %1, which in English gives "in use by
    // another program".
    return parts.empty() ? text(row.anotherProgram) : parts.join(QStringLiteral(", "));
}

QString windowsFirewallSentence(const Row& row, const WindowsFirewallBlock& block) {
    // Paired by index with row.networks, so the two arrays must list domain, private and public in
    // the same order.
    const unsigned profiles[] = {firewallDomainProfile, firewallPrivateProfile,
                                 firewallPublicProfile};
    QStringList networks;
    // Each set bit adds its network name, so profiles with the private and public bits give
    // "private network, public network"; with no bit set, %1 becomes empty.
    for (std::size_t i = 0; i < std::size(profiles); ++i)
        if ((block.profiles & profiles[i]) != 0)
            networks.push_back(text(row.networks[i]));
    // Both placeholders are filled in one call, so text inside the network names or the command is
    // not scanned for further % markers.
    return text(row.windowsFirewall)
        .arg(networks.join(QStringLiteral(", ")),
             QString::fromStdString(windowsFirewallCommand(block, discoveryPort)));
}

QString firewallSentence(const Row& row, const SearchSurroundings& surroundings) {
    const HostFirewall firewall = surroundings.firewall;
    // Windows Defender gets its own sentence, ufw gets ufw's command, and every other value falls
    // through to firewalld's.
    if (firewall == HostFirewall::windowsDefender)
        return windowsFirewallSentence(row, surroundings.windowsFirewall);
    const bool ufw = firewall == HostFirewall::ufw;
    // The firewalld command adds the service to the permanent set and then reloads, so the rule
    // applies both at once and after a restart.
    return text(row.firewall)
        .arg(ufw ? QStringLiteral("ufw") : QStringLiteral("firewalld"),
             ufw ? QStringLiteral("sudo ufw allow Netlocus")
                 : QStringLiteral("sudo firewall-cmd --permanent --add-service=netlocus && sudo "
                                  "firewall-cmd --reload"));
}

// Sentences follow one fixed order whatever the order of reasons: port held, reserved port, no
// network or no answer, firewall, then unaddressed links with link-local advice. A reason listed
// twice is tested only for presence, so it adds its sentence once, and no reasons give an empty
// string.
QString noticeOf(const Row& row, const std::vector<NoticeReason>& reasons,
                 const SearchSurroundings& surroundings) {
    QStringList sentences;
    const auto has = [&](NoticeReason reason) {
        return std::find(reasons.begin(), reasons.end(), reason) != reasons.end();
    };
    // The port sentence leads, so a held port is named before any advice about answers that could
    // not arrive.
    if (has(NoticeReason::portHeld))
        sentences.push_back(text(row.portHeld).arg(holdersText(row, surroundings.portHolders)));
    // Reached only when portHeld is present, so the reserved-port hint never stands alone; the
    // netsh command is the same in every language.
    if (has(NoticeReason::portHeld) && surroundings.portMayBeReserved)
        sentences.push_back(
            text(row.reservedPort)
                .arg(QStringLiteral("netsh interface ipv4 show excludedportrange protocol=udp")));
    // noNetwork replaces the opening no-answer sentence rather than adding to it. In English,
    // reasons {firewall} under ufw give "No device answered. The firewall ufw may be blocking the
    // answers. To let them in: sudo ufw allow Netlocus".
    if (has(NoticeReason::noNetwork))
        sentences.push_back(text(row.noNetwork));
    else if (has(NoticeReason::firewall) || has(NoticeReason::unaddressedLink))
        sentences.push_back(text(row.noAnswer));
    if (has(NoticeReason::firewall))
        sentences.push_back(firewallSentence(row, surroundings));
    if (has(NoticeReason::unaddressedLink)) {
        sentences.push_back(
            text(row.unaddressed)
                .arg(QString::fromStdString(joinedWithCommas(surroundings.unaddressedLinks))));
        // The link-local advice goes only with an unaddressed link, and only when
        // linkLocalByItself is false.
        if (!surroundings.linkLocalByItself)
            sentences.push_back(text(row.linkLocal));
    }
    // Joined with the row's own gap, so the Chinese sentences run together while every other row,
    // English included, puts one space between them.
    return sentences.join(text(row.gap));
}

} // namespace

// Uses the same key and fallback as captionsFor, so the notice comes in the buttons' language. The
// key view stays valid because lang outlives this call.
QString noticeText(const QString& lang, const std::vector<NoticeReason>& reasons,
                   const SearchSurroundings& surroundings) {
    const std::u16string_view key = tableKeyFor(lang);
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const Row& entry) { return entry.code == key; });
    return noticeOf(row != rows.end() ? *row : english, reasons, surroundings);
}

} // namespace netlocus
