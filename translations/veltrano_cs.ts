<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs_CZ">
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
