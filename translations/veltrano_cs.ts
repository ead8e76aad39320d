<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs_CZ">
<context>
    <name>CommandLine</name>
    <message>
        <source>Saves who read or clicked your Veltrano mailings to a text file.
Without a command it opens the window; the commands need no window and no display:

  list    [--json] [--user NAME] [--password-stdin | --password-file FILE]
          Prints your mailings, one a line: the code, a tab and the name.
  export  --mailing CODE (--who-read | --who-clicked) --output FILE
          [--user NAME] [--password-stdin | --password-file FILE] [--force]
          Saves who read or who clicked the mailing to FILE, as the window&apos;s Download;
          --output - writes it to the standard output.

Both commands also take --max-time SECONDS, -q (--quiet) and -v (--verbose).
The user name and password are the remembered ones unless --user and --password-stdin
(one line of the standard input) or --password-file give them; at a terminal, what is
neither given nor remembered is asked for. Exit status: 0 done, 1 the service or the file
failed or --max-time passed (the reason is on the standard error), 2 a wrong command line.</source>
        <translatorcomment>Nejisté v podrobnostech; opravy vítány.</translatorcomment>
        <translation>Uloží do textového souboru, kdo četl vaše rozesílky Veltrano nebo v nich klikl.
Bez příkazu otevře okno; příkazy nepotřebují okno ani displej:

  list    [--json] [--user NAME] [--password-stdin | --password-file FILE]
          Vypíše vaše rozesílky, jednu na řádek: kód, tabulátor a název.
  export  --mailing CODE (--who-read | --who-clicked) --output FILE
          [--user NAME] [--password-stdin | --password-file FILE] [--force]
          Uloží do FILE, kdo rozesílku četl nebo v ní klikl, jako „Stáhnout“ v okně;
          --output - zapíše výsledek na standardní výstup.

Oba příkazy berou také --max-time SECONDS, -q (--quiet) a -v (--verbose).
Uživatelské jméno a heslo jsou ty zapamatované, pokud je nezadají --user a --password-stdin
(jeden řádek standardního vstupu) nebo --password-file; na terminálu se program zeptá na to,
co není zadáno ani zapamatováno. Návratový kód: 0 hotovo, 1 selhala služba nebo soubor
nebo uplynul --max-time (důvod je na standardním chybovém výstupu), 2 chybný příkazový řádek.</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <extracomment>The last two of a list of options, as in &quot;--a, --b or --c&quot;.</extracomment>
        <translation>%1 nebo %2</translation>
    </message>
    <message>
        <source>Shows this help and exits.</source>
        <translation>Zobrazí tuto nápovědu a skončí.</translation>
    </message>
    <message>
        <source>Shows the version and exits.</source>
        <translation>Zobrazí verzi a skončí.</translation>
    </message>
    <message>
        <source>The Veltrano user name.</source>
        <translation>Uživatelské jméno pro Veltrano.</translation>
    </message>
    <message>
        <source>Reads the password from the first line of the standard input.</source>
        <translation>Přečte heslo z prvního řádku standardního vstupu.</translation>
    </message>
    <message>
        <source>Reads the password from the first line of FILE, which only you may read or change.</source>
        <translation>Přečte heslo z prvního řádku souboru FILE, který smíte číst a měnit jen vy.</translation>
    </message>
    <message>
        <source>Shows each request (address, HTTP status, size and time) and the log&apos;s warnings on the standard error.</source>
        <translation>Vypíše na standardní chybový výstup každý požadavek (adresu, stav HTTP, velikost a čas) a varování z protokolu.</translation>
    </message>
    <message>
        <source>Prints no count of saved recipients and no progress.</source>
        <translation>Nevypisuje počet uložených příjemců ani průběh.</translation>
    </message>
    <message>
        <source>Gives up when the service has not finished within SECONDS, counted from the first request to the saved file.</source>
        <translation>Vzdá to, když služba neskončí do SECONDS sekund, počítáno od prvního požadavku po uložený soubor.</translation>
    </message>
    <message>
        <source>list: prints the mailings as one JSON array of {&quot;code&quot;, &quot;name&quot;} objects, the texts exact.</source>
        <translation>list: vypíše rozesílky jako jedno pole JSON s objekty {&quot;code&quot;, &quot;name&quot;}, texty přesně.</translation>
    </message>
    <message>
        <source>export: the mailing&apos;s code, as list prints it.</source>
        <translation>export: kód rozesílky, jak jej vypíše list.</translation>
    </message>
    <message>
        <source>export: the file to save to; - for the standard output.</source>
        <translation>export: soubor, do kterého se uloží; - pro standardní výstup.</translation>
    </message>
    <message>
        <source>export: replaces an existing FILE.</source>
        <translation>export: nahradí existující soubor FILE.</translation>
    </message>
    <message>
        <source>list or export; none opens the window.</source>
        <translation>list nebo export; bez příkazu se otevře okno.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Neočekávaný argument „%1“.</translation>
    </message>
    <message>
        <source>The option %1 does not belong to the window.</source>
        <translation>Volba %1 nepatří k oknu.</translation>
    </message>
    <message>
        <source>Unknown command &apos;%1&apos;.</source>
        <translation>Neznámý příkaz „%1“.</translation>
    </message>
    <message>
        <source>The user name is empty.</source>
        <translation>Uživatelské jméno je prázdné.</translation>
    </message>
    <message>
        <source>The options --password-stdin and --password-file exclude each other.</source>
        <translation>Volby --password-stdin a --password-file se navzájem vylučují.</translation>
    </message>
    <message>
        <source>The password file name is empty.</source>
        <translation>Název souboru s heslem je prázdný.</translation>
    </message>
    <message>
        <source>The option %1 does not belong to the list command.</source>
        <translation>Volba %1 nepatří k příkazu list.</translation>
    </message>
    <message>
        <source>The option %1 does not belong to the export command.</source>
        <translation>Volba %1 nepatří k příkazu export.</translation>
    </message>
    <message>
        <source>The export command needs either %1.</source>
        <translation>Příkaz export potřebuje jednu z voleb %1.</translation>
    </message>
    <message>
        <source>The mailing code is empty.</source>
        <translation>Kód rozesílky je prázdný.</translation>
    </message>
    <message>
        <source>The output file name is empty.</source>
        <translation>Název výstupního souboru je prázdný.</translation>
    </message>
    <message>
        <source>The option --max-time needs a number of seconds above 0, such as 30 or 0.5.</source>
        <extracomment>0.5 as the option takes it, with a point in any language.</extracomment>
        <translation>Volba --max-time potřebuje počet sekund větší než 0, například 30 nebo 0.5.</translation>
    </message>
    <message>
        <source>The export command needs %1 %2.</source>
        <translation>Příkaz export potřebuje %1 %2.</translation>
    </message>
    <message>
        <source>The option %1 is given more than once.</source>
        <translation>Volba %1 je zadána víckrát.</translation>
    </message>
    <message>
        <source>the answer could not be written: %1</source>
        <translation>odpověď nebylo možné zapsat: %1</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Více informací vypíše „%1 --help“.</translation>
    </message>
    <message>
        <source>export: who read the mailing.</source>
        <translation>export: kdo rozesílku četl.</translation>
    </message>
    <message>
        <source>export: who clicked in the mailing.</source>
        <translation>export: kdo v rozesílce klikl.</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>The service did not finish within %1 s.</source>
        <translation>Služba neskončila do %1 s.</translation>
    </message>
    <message>
        <source>%1 already exists; --force replaces it.</source>
        <translation>Soubor %1 již existuje; --force jej nahradí.</translation>
    </message>
    <message>
        <source>The list could not be written: %1</source>
        <translation>Seznam nebylo možné zapsat: %1</translation>
    </message>
    <message>
        <source>The recipients could not be written: %1</source>
        <translation>Příjemce nebylo možné zapsat: %1</translation>
    </message>
</context>
<context>
    <name>CredentialModule</name>
    <message>
        <source>not a regular file</source>
        <translation>není běžný soubor</translation>
    </message>
    <message>
        <source>it or its folder may be changed by another user</source>
        <translation>soubor nebo jeho složku může změnit jiný uživatel</translation>
    </message>
    <message>
        <source>damaged or cut short</source>
        <translation>poškozený nebo zkrácený</translation>
    </message>
    <message>
        <source>%1: unknown error</source>
        <translation>%1: neznámá chyba</translation>
    </message>
    <message>
        <source>the program&apos;s own folder is unknown</source>
        <translation>vlastní složka programu není známa</translation>
    </message>
    <message>
        <source>%1 is of another version</source>
        <translation>%1 je jiné verze</translation>
    </message>
</context>
<context>
    <name>Credentials</name>
    <message>
        <source>Give the user name with --user and the password on the standard input with --password-stdin.</source>
        <translation>Zadejte uživatelské jméno volbou --user a heslo na standardním vstupu volbou --password-stdin.</translation>
    </message>
    <message>
        <source>Another program is holding the settings store, so what is remembered could not be read. </source>
        <translation>Úložiště nastavení drží jiný program, takže zapamatované údaje nebylo možné přečíst. </translation>
    </message>
    <message>
        <source>No user name is remembered. </source>
        <translation>Není zapamatováno žádné uživatelské jméno. </translation>
    </message>
    <message>
        <source>The keyring did not answer within %1 s. </source>
        <translation>Klíčenka neodpověděla do %L1 s. </translation>
    </message>
    <message>
        <source>No password is remembered for this user name. </source>
        <translation>Pro toto uživatelské jméno není zapamatováno žádné heslo. </translation>
    </message>
    <message>
        <source>the standard input</source>
        <extracomment>The two are put into &quot;No password could be read from %1.&quot; and &quot;The password %1 is empty.&quot;</extracomment>
        <translation>standardní vstup</translation>
    </message>
    <message>
        <source>on the standard input</source>
        <translation>na standardním vstupu</translation>
    </message>
    <message>
        <source>in %1</source>
        <extracomment>%1 is the password file&apos;s name in quotes; the whole goes into &quot;The password %1 is empty.&quot;</extracomment>
        <translation>v %1</translation>
    </message>
    <message>
        <source>No password could be read from %1.</source>
        <translatorcomment>Nejisté: věta s „zdroj: %1“ obchází skloňování vloženého názvu; opravy vítány.</translatorcomment>
        <translation>Nepodařilo se přečíst žádné heslo (zdroj: %1).</translation>
    </message>
    <message numerus="yes">
        <source>The password %1 is longer than %n bytes.</source>
        <translation>
            <numerusform>Heslo %1 je delší než %Ln bajt.</numerusform>
            <numerusform>Heslo %1 je delší než %Ln bajty.</numerusform>
            <numerusform>Heslo %1 je delší než %Ln bajtů.</numerusform>
        </translation>
    </message>
    <message>
        <source>The password %1 is empty.</source>
        <translation>Heslo %1 je prázdné.</translation>
    </message>
    <message>
        <source>Password for %1: </source>
        <translation>Heslo pro %1: </translation>
    </message>
    <message>
        <source>the terminal</source>
        <extracomment>Put into &quot;No password could be read from %1.&quot; and &quot;The password %1 is empty.&quot;</extracomment>
        <translation>terminál</translation>
    </message>
    <message>
        <source>typed</source>
        <translatorcomment>Nejisté: vkládá se do „Heslo %1 je prázdné.“; opravy vítány.</translatorcomment>
        <translation>zadané na terminálu</translation>
    </message>
    <message>
        <source>User name: </source>
        <translation>Uživatelské jméno: </translation>
    </message>
    <message>
        <source>No user name was typed.</source>
        <translation>Nebylo zadáno žádné uživatelské jméno.</translation>
    </message>
    <message>
        <source>What is remembered could not be read: %1. </source>
        <translation>Zapamatované údaje nelze přečíst: %1. </translation>
    </message>
</context>
<context>
    <name>ExportFile</name>
    <message>
        <source>it is a folder, not a regular file</source>
        <translation>je to složka, ne obyčejný soubor</translation>
    </message>
    <message>
        <source>it is a named pipe (FIFO), not a regular file</source>
        <translation>je to pojmenovaná roura (FIFO), ne obyčejný soubor</translation>
    </message>
    <message>
        <source>it is a device, not a regular file</source>
        <translation>je to zařízení, ne obyčejný soubor</translation>
    </message>
    <message>
        <source>it is a socket, not a regular file</source>
        <translation>je to soket, ne obyčejný soubor</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>není to obyčejný soubor</translation>
    </message>
    <message>
        <source>it is a symbolic link that another user placed in a shared folder, and such links are not followed</source>
        <translation>je to symbolický odkaz, který do sdílené složky umístil jiný uživatel, a takové odkazy se nenásledují</translation>
    </message>
    <message>
        <source>it is a file that another user placed in a shared folder, and such files are not replaced</source>
        <translation>je to soubor, který do sdílené složky umístil jiný uživatel, a takové soubory se nenahrazují</translation>
    </message>
    <message>
        <source>it is the system&apos;s link to what a process has open, not a file</source>
        <translation>je to systémový odkaz na něco, co má otevřené některý proces, ne soubor</translation>
    </message>
    <message>
        <source>it became a symbolic link while saving</source>
        <translation>během ukládání se z něj stal symbolický odkaz</translation>
    </message>
    <message>
        <source>it is a setting of the system, not a regular file</source>
        <translation>je to nastavení systému, ne obyčejný soubor</translation>
    </message>
    <message>
        <source>it was replaced by another file while saving</source>
        <translation>během ukládání jej nahradil jiný soubor</translation>
    </message>
    <message>
        <source>another file took its place while saving</source>
        <translation>během ukládání jeho místo zaujal jiný soubor</translation>
    </message>
    <message>
        <source>The recipients could not be saved to &quot;%1&quot;: %2</source>
        <translation>Příjemce se nepodařilo uložit do „%1“: %2</translation>
    </message>
    <message numerus="yes">
        <source>%1 recipients were saved</source>
        <extracomment>%1 is the number of recipients, in digits grouped as the language groups them (%L1); it may pass 2,147,483,647, and the plural form follows it all the same.</extracomment>
        <translation>
            <numerusform>Byl uložen %L1 příjemce</numerusform>
            <numerusform>Byli uloženi %L1 příjemci</numerusform>
            <numerusform>Bylo uloženo %L1 příjemců</numerusform>
        </translation>
    </message>
    <message>
        <source>its file system cannot add a file without the risk of replacing one of the same name that appeared meanwhile</source>
        <translation>jeho souborový systém nedokáže přidat soubor bez rizika, že nahradí mezitím vzniklý soubor stejného jména</translation>
    </message>
</context>
<context>
    <name>ExportKind</name>
    <message>
        <source>Who read </source>
        <translation>Kdo četl</translation>
    </message>
    <message>
        <source>Who clicked</source>
        <translation>Kdo klikl</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Username:</source>
        <translation>Uživatelské jméno:</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Uživatelské jméno</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Heslo:</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Heslo</translation>
    </message>
    <message>
        <source>Save username and password for next time</source>
        <extracomment>Must fit 215 pixels in 8 point Arial (the check box is 232 pixels wide with its tick box).</extracomment>
        <translatorcomment>Shortened to fit the check box: &quot;Remember the name and password&quot;.</translatorcomment>
        <translation>Zapamatovat si jméno a heslo</translation>
    </message>
    <message>
        <source>Login</source>
        <extracomment>The sign-in button; must fit 73 pixels in 8 point Arial beside its picture.</extracomment>
        <translation>Přihlásit</translation>
    </message>
    <message>
        <source>Select a mailing:</source>
        <translatorcomment>Uncertain: &quot;rozesílka&quot; for a mailing (an e-mail campaign); &quot;kampaň&quot; may read better.</translatorcomment>
        <translation>Vyberte rozesílku:</translation>
    </message>
    <message>
        <source>Select a mailing</source>
        <translatorcomment>Uncertain: &quot;rozesílka&quot; for a mailing (an e-mail campaign); &quot;kampaň&quot; may read better.</translatorcomment>
        <translation>Vyberte rozesílku</translation>
    </message>
    <message>
        <source>Download</source>
        <extracomment>Downloads the recipients and saves them; must fit 73 pixels in 8 point Arial.</extracomment>
        <translation>Stáhnout</translation>
    </message>
</context>
<context>
    <name>Front</name>
    <message>
        <source>%1 could not be run: %2</source>
        <translation>%1 nelze spustit: %2</translation>
    </message>
</context>
<context>
    <name>NoDisplayWatch</name>
    <message>
        <source>The Qt platform &quot;%1&quot; could not be started</source>
        <translation>Platformu Qt „%1“ nebylo možné spustit</translation>
    </message>
    <message>
        <source>No display is set (DISPLAY is empty)</source>
        <translation>Není nastaven žádný displej (DISPLAY je prázdná)</translation>
    </message>
    <message>
        <source>The display &quot;%1&quot; cannot be reached</source>
        <translation>Displej „%1“ není dosažitelný</translation>
    </message>
    <message>
        <source>%1, so the window cannot open; the list and export commands need none.</source>
        <extracomment>%1 says why, as in &quot;No display is set (DISPLAY is empty)&quot;.</extracomment>
        <translation>%1, takže okno nelze otevřít; příkazy list a export žádný nepotřebují.</translation>
    </message>
</context>
<context>
    <name>PasswordFile</name>
    <message>
        <source>The password file &quot;%1&quot; could not be read: %2.</source>
        <translation>Soubor s heslem „%1“ nelze přečíst: %2.</translation>
    </message>
    <message>
        <source>The password file &quot;%1&quot; is not a regular file.</source>
        <translation>Soubor s heslem „%1“ není obyčejný soubor.</translation>
    </message>
    <message>
        <source>The password file &quot;%1&quot; belongs to another user.</source>
        <translation>Soubor s heslem „%1“ patří jinému uživateli.</translation>
    </message>
    <message>
        <source>The password file &quot;%1&quot; is open to other users (mode %2); chmod 600 makes it yours alone.</source>
        <translation>Soubor s heslem „%1“ je přístupný i jiným uživatelům (režim %2); po chmod 600 bude jen váš.</translation>
    </message>
    <message>
        <source>The password file &quot;%1&quot; was replaced while it was opened.</source>
        <translation>Soubor s heslem „%1“ byl při otevírání nahrazen.</translation>
    </message>
</context>
<context>
    <name>PictureButton</name>
    <message>
        <source>Not available</source>
        <translation>Není k dispozici</translation>
    </message>
</context>
<context>
    <name>RequestProgress</name>
    <message>
        <source>Waiting for the service</source>
        <translation>Čeká se na službu</translation>
    </message>
    <message>
        <source>Receiving %1 of %2 (%3 %)</source>
        <extracomment>%1 and %2 are sizes such as &quot;1.2 MB&quot;, %3 the whole percent received.</extracomment>
        <translation>Přijímá se %1 z %2 (%3 %)</translation>
    </message>
    <message>
        <source>Receiving %1</source>
        <translation>Přijímá se %1</translation>
    </message>
    <message>
        <source> — Esc cancels</source>
        <extracomment>Follows each of the texts above, after a space and a dash.</extracomment>
        <translation> — Esc zruší</translation>
    </message>
    <message>
        <source>Request progress</source>
        <translation>Průběh požadavku</translation>
    </message>
</context>
<context>
    <name>Service</name>
    <message>
        <source>An error occurred while comunicating with Veltrano server.<byte value="xd"/>
Please check your Internet connection settings and make sure<byte value="xd"/>
you are connected to the Internet.<byte value="xd"/>
<byte value="xd"/>
If the problem persists, please try again later.</source>
        <translation>Při komunikaci se serverem Veltrano došlo k chybě.<byte value="xd"/>
Zkontrolujte prosím nastavení připojení k Internetu a ujistěte se,<byte value="xd"/>
že jste připojeni k Internetu.<byte value="xd"/>
<byte value="xd"/>
Pokud problém přetrvává, zkuste to prosím později.</translation>
    </message>
</context>
<context>
    <name>TerminalProgress</name>
    <message>
        <source>Waiting for the service</source>
        <translation>Čeká se na službu</translation>
    </message>
    <message>
        <source>Receiving %1</source>
        <translation>Přijímá se %1</translation>
    </message>
    <message>
        <source>Receiving %1 of %2 (%3 %)</source>
        <translation>Přijímá se %1 z %2 (%3 %)</translation>
    </message>
    <message>
        <source> — Ctrl+C cancels</source>
        <translation> — Ctrl+C zruší</translation>
    </message>
</context>
<context>
    <name>UserPrompts</name>
    <message>
        <source>Save recipients as text file</source>
        <translation>Uložit příjemce jako textový soubor</translation>
    </message>
    <message>
        <source>*.txt</source>
        <extracomment>The save dialog&apos;s filter; a translation may name the files before the pattern, as in &quot;Text files (*.txt)&quot;, but keeps the pattern.</extracomment>
        <translation>Textové soubory (*.txt)</translation>
    </message>
</context>
</TS>
