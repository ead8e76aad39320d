<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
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
        <translatorcomment>Niepewne w szczegółach; poprawki mile widziane.</translatorcomment>
        <translation>Zapisuje do pliku tekstowego, kto przeczytał twoje wysyłki Veltrano lub w nich kliknął.
Bez polecenia otwiera okno; polecenia nie potrzebują okna ani ekranu:

  list    [--json] [--user NAME] [--password-stdin | --password-file FILE]
          Wypisuje twoje wysyłki, jedną w wierszu: kod, tabulator i nazwę.
  export  --mailing CODE (--who-read | --who-clicked) --output FILE
          [--user NAME] [--password-stdin | --password-file FILE] [--force]
          Zapisuje do FILE, kto przeczytał wysyłkę lub w niej kliknął, jak „Pobierz” w oknie;
          --output - wypisuje wynik na standardowe wyjście.

Oba polecenia przyjmują też --max-time SECONDS, -q (--quiet) i -v (--verbose).
Nazwa użytkownika i hasło są zapamiętane, chyba że podają je --user i --password-stdin
(jeden wiersz standardowego wejścia) lub --password-file; w terminalu program pyta o to,
czego nie podano ani nie zapamiętano. Kod wyjścia: 0 gotowe, 1 zawiodła usługa lub plik
albo minął --max-time (przyczyna jest na standardowym wyjściu błędów), 2 błędny wiersz poleceń.</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <extracomment>The last two of a list of options, as in &quot;--a, --b or --c&quot;.</extracomment>
        <translation>%1 albo %2</translation>
    </message>
    <message>
        <source>Shows this help and exits.</source>
        <translation>Wyświetla tę pomoc i kończy działanie.</translation>
    </message>
    <message>
        <source>Shows the version and exits.</source>
        <translation>Wyświetla wersję i kończy działanie.</translation>
    </message>
    <message>
        <source>The Veltrano user name.</source>
        <translation>Nazwa użytkownika Veltrano.</translation>
    </message>
    <message>
        <source>Reads the password from the first line of the standard input.</source>
        <translation>Odczytuje hasło z pierwszego wiersza standardowego wejścia.</translation>
    </message>
    <message>
        <source>Reads the password from the first line of FILE, which only you may read or change.</source>
        <translation>Odczytuje hasło z pierwszego wiersza pliku FILE, który tylko ty możesz czytać i zmieniać.</translation>
    </message>
    <message>
        <source>Shows each request (address, HTTP status, size and time) and the log&apos;s warnings on the standard error.</source>
        <translation>Wypisuje na standardowe wyjście błędów każde żądanie (adres, status HTTP, rozmiar i czas) oraz ostrzeżenia dziennika.</translation>
    </message>
    <message>
        <source>Prints no count of saved recipients and no progress.</source>
        <translation>Nie wypisuje liczby zapisanych odbiorców ani postępu.</translation>
    </message>
    <message>
        <source>Gives up when the service has not finished within SECONDS, counted from the first request to the saved file.</source>
        <translation>Przerywa, gdy usługa nie skończy w ciągu SECONDS sekund, licząc od pierwszego żądania do zapisanego pliku.</translation>
    </message>
    <message>
        <source>list: prints the mailings as one JSON array of {&quot;code&quot;, &quot;name&quot;} objects, the texts exact.</source>
        <translation>list: wypisuje wysyłki jako jedną tablicę JSON obiektów {&quot;code&quot;, &quot;name&quot;}, z dokładnymi tekstami.</translation>
    </message>
    <message>
        <source>export: the mailing&apos;s code, as list prints it.</source>
        <translation>export: kod wysyłki, tak jak wypisuje go list.</translation>
    </message>
    <message>
        <source>export: the file to save to; - for the standard output.</source>
        <translation>export: plik, do którego zapisać; - oznacza standardowe wyjście.</translation>
    </message>
    <message>
        <source>export: replaces an existing FILE.</source>
        <translation>export: zastępuje istniejący plik FILE.</translation>
    </message>
    <message>
        <source>list or export; none opens the window.</source>
        <translation>list lub export; bez polecenia otwiera się okno.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Nieoczekiwany argument „%1”.</translation>
    </message>
    <message>
        <source>The option %1 does not belong to the window.</source>
        <translation>Opcja %1 nie dotyczy okna.</translation>
    </message>
    <message>
        <source>Unknown command &apos;%1&apos;.</source>
        <translation>Nieznane polecenie „%1”.</translation>
    </message>
    <message>
        <source>The user name is empty.</source>
        <translation>Nazwa użytkownika jest pusta.</translation>
    </message>
    <message>
        <source>The options --password-stdin and --password-file exclude each other.</source>
        <translation>Opcje --password-stdin i --password-file wykluczają się wzajemnie.</translation>
    </message>
    <message>
        <source>The password file name is empty.</source>
        <translation>Nazwa pliku z hasłem jest pusta.</translation>
    </message>
    <message>
        <source>The option %1 does not belong to the list command.</source>
        <translation>Opcja %1 nie dotyczy polecenia list.</translation>
    </message>
    <message>
        <source>The option %1 does not belong to the export command.</source>
        <translation>Opcja %1 nie dotyczy polecenia export.</translation>
    </message>
    <message>
        <source>The export command needs either %1.</source>
        <translation>Polecenie export wymaga jednej z opcji: %1.</translation>
    </message>
    <message>
        <source>The mailing code is empty.</source>
        <translation>Kod wysyłki jest pusty.</translation>
    </message>
    <message>
        <source>The output file name is empty.</source>
        <translation>Nazwa pliku wyjściowego jest pusta.</translation>
    </message>
    <message>
        <source>The option --max-time needs a number of seconds above 0, such as 30 or 0.5.</source>
        <extracomment>0.5 as the option takes it, with a point in any language.</extracomment>
        <translation>Opcja --max-time wymaga liczby sekund większej od 0, na przykład 30 lub 0.5.</translation>
    </message>
    <message>
        <source>The export command needs %1 %2.</source>
        <translation>Polecenie export wymaga %1 %2.</translation>
    </message>
    <message>
        <source>The option %1 is given more than once.</source>
        <translation>Opcja %1 została podana więcej niż raz.</translation>
    </message>
    <message>
        <source>the answer could not be written: %1</source>
        <translation>nie udało się zapisać odpowiedzi: %1</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Więcej informacji wyświetli „%1 --help”.</translation>
    </message>
    <message>
        <source>export: who read the mailing.</source>
        <translation>export: kto przeczytał wysyłkę.</translation>
    </message>
    <message>
        <source>export: who clicked in the mailing.</source>
        <translation>export: kto kliknął w wysyłce.</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>The service did not finish within %1 s.</source>
        <translation>Usługa nie skończyła w ciągu %1 s.</translation>
    </message>
    <message>
        <source>%1 already exists; --force replaces it.</source>
        <translation>Plik %1 już istnieje; --force go zastąpi.</translation>
    </message>
    <message>
        <source>The list could not be written: %1</source>
        <translation>Nie udało się zapisać listy: %1</translation>
    </message>
    <message>
        <source>The recipients could not be written: %1</source>
        <translation>Nie udało się zapisać odbiorców: %1</translation>
    </message>
</context>
<context>
    <name>CredentialModule</name>
    <message>
        <source>not a regular file</source>
        <translation>nie jest zwykłym plikiem</translation>
    </message>
    <message>
        <source>it or its folder may be changed by another user</source>
        <translation>plik lub jego folder może zmienić inny użytkownik</translation>
    </message>
    <message>
        <source>damaged or cut short</source>
        <translation>uszkodzony lub obcięty</translation>
    </message>
    <message>
        <source>%1: unknown error</source>
        <translation>%1: nieznany błąd</translation>
    </message>
    <message>
        <source>the program&apos;s own folder is unknown</source>
        <translation>folder programu jest nieznany</translation>
    </message>
    <message>
        <source>%1 is of another version</source>
        <translation>%1 pochodzi z innej wersji</translation>
    </message>
</context>
<context>
    <name>Credentials</name>
    <message>
        <source>Give the user name with --user and the password on the standard input with --password-stdin.</source>
        <translation>Podaj nazwę użytkownika opcją --user, a hasło na standardowym wejściu opcją --password-stdin.</translation>
    </message>
    <message>
        <source>Another program is holding the settings store, so what is remembered could not be read. </source>
        <translation>Inny program blokuje magazyn ustawień, więc nie udało się odczytać zapamiętanych danych. </translation>
    </message>
    <message>
        <source>No user name is remembered. </source>
        <translation>Nie zapamiętano nazwy użytkownika. </translation>
    </message>
    <message>
        <source>The keyring did not answer within %1 s. </source>
        <translation>Pęk kluczy nie odpowiedział w ciągu %L1 s. </translation>
    </message>
    <message>
        <source>No password is remembered for this user name. </source>
        <translation>Dla tej nazwy użytkownika nie zapamiętano hasła. </translation>
    </message>
    <message>
        <source>the standard input</source>
        <extracomment>The two are put into &quot;No password could be read from %1.&quot; and &quot;The password %1 is empty.&quot;</extracomment>
        <translation>standardowego wejścia</translation>
    </message>
    <message>
        <source>on the standard input</source>
        <translation>na standardowym wejściu</translation>
    </message>
    <message>
        <source>in %1</source>
        <extracomment>%1 is the password file&apos;s name in quotes; the whole goes into &quot;The password %1 is empty.&quot;</extracomment>
        <translation>w %1</translation>
    </message>
    <message>
        <source>No password could be read from %1.</source>
        <translation>Nie udało się odczytać hasła z %1.</translation>
    </message>
    <message numerus="yes">
        <source>The password %1 is longer than %n bytes.</source>
        <translation>
            <numerusform>Hasło %1 jest dłuższe niż %Ln bajt.</numerusform>
            <numerusform>Hasło %1 jest dłuższe niż %Ln bajty.</numerusform>
            <numerusform>Hasło %1 jest dłuższe niż %Ln bajtów.</numerusform>
        </translation>
    </message>
    <message>
        <source>The password %1 is empty.</source>
        <translation>Hasło %1 jest puste.</translation>
    </message>
    <message>
        <source>Password for %1: </source>
        <translation>Hasło dla %1: </translation>
    </message>
    <message>
        <source>the terminal</source>
        <extracomment>Put into &quot;No password could be read from %1.&quot; and &quot;The password %1 is empty.&quot;</extracomment>
        <translatorcomment>Niepewne: wstawiane do „Nie udało się odczytać hasła z %1.”; poprawki mile widziane.</translatorcomment>
        <translation>terminala</translation>
    </message>
    <message>
        <source>typed</source>
        <translatorcomment>Niepewne: wstawiane do „Hasło %1 jest puste.”; poprawki mile widziane.</translatorcomment>
        <translation>wpisane w terminalu</translation>
    </message>
    <message>
        <source>User name: </source>
        <translation>Nazwa użytkownika: </translation>
    </message>
    <message>
        <source>No user name was typed.</source>
        <translation>Nie wpisano nazwy użytkownika.</translation>
    </message>
    <message>
        <source>What is remembered could not be read: %1. </source>
        <translation>Nie można odczytać zapamiętanych danych: %1. </translation>
    </message>
</context>
<context>
    <name>ExportFile</name>
    <message>
        <source>it is a folder, not a regular file</source>
        <translation>to jest folder, a nie zwykły plik</translation>
    </message>
    <message>
        <source>it is a named pipe (FIFO), not a regular file</source>
        <translation>to jest potok nazwany (FIFO), a nie zwykły plik</translation>
    </message>
    <message>
        <source>it is a device, not a regular file</source>
        <translation>to jest urządzenie, a nie zwykły plik</translation>
    </message>
    <message>
        <source>it is a socket, not a regular file</source>
        <translation>to jest gniazdo, a nie zwykły plik</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>nie jest zwykłym plikiem</translation>
    </message>
    <message>
        <source>it is a symbolic link that another user placed in a shared folder, and such links are not followed</source>
        <translatorcomment>Uncertain: &quot;podąża&quot; for following a link; corrections welcome.</translatorcomment>
        <translation>to jest dowiązanie symboliczne umieszczone we wspólnym folderze przez innego użytkownika, a za takimi dowiązaniami program nie podąża</translation>
    </message>
    <message>
        <source>it is a file that another user placed in a shared folder, and such files are not replaced</source>
        <translation>to jest plik umieszczony we wspólnym folderze przez innego użytkownika, a takich plików program nie zastępuje</translation>
    </message>
    <message>
        <source>it is the system&apos;s link to what a process has open, not a file</source>
        <translation>to jest systemowe dowiązanie do czegoś, co otworzył jakiś proces, a nie plik</translation>
    </message>
    <message>
        <source>it became a symbolic link while saving</source>
        <translation>podczas zapisywania stał się dowiązaniem symbolicznym</translation>
    </message>
    <message>
        <source>it is a setting of the system, not a regular file</source>
        <translation>to jest ustawienie systemu, a nie zwykły plik</translation>
    </message>
    <message>
        <source>it was replaced by another file while saving</source>
        <translation>podczas zapisywania został zastąpiony innym plikiem</translation>
    </message>
    <message>
        <source>another file took its place while saving</source>
        <translation>podczas zapisywania jego miejsce zajął inny plik</translation>
    </message>
    <message>
        <source>The recipients could not be saved to &quot;%1&quot;: %2</source>
        <translation>Nie udało się zapisać odbiorców do „%1”: %2</translation>
    </message>
    <message numerus="yes">
        <source>%1 recipients were saved</source>
        <extracomment>%1 is the number of recipients, in digits grouped as the language groups them (%L1); it may pass 2,147,483,647, and the plural form follows it all the same.</extracomment>
        <translatorcomment>Counts the recipients&apos; addresses (&quot;adres&quot;, inanimate), whose forms read well with 2-4 and 22-24 alike, where &quot;odbiorca&quot; would need &quot;dwóch odbiorców&quot;. Uncertain; corrections welcome.</translatorcomment>
        <translation>
            <numerusform>Zapisano %L1 adres</numerusform>
            <numerusform>Zapisano %L1 adresy</numerusform>
            <numerusform>Zapisano %L1 adresów</numerusform>
        </translation>
    </message>
    <message>
        <source>its file system cannot add a file without the risk of replacing one of the same name that appeared meanwhile</source>
        <translation>jego system plików nie potrafi dodać pliku bez ryzyka zastąpienia pliku o tej samej nazwie, który w międzyczasie się pojawił</translation>
    </message>
</context>
<context>
    <name>ExportKind</name>
    <message>
        <source>Who read </source>
        <translation>Kto przeczytał</translation>
    </message>
    <message>
        <source>Who clicked</source>
        <translation>Kto kliknął</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Username:</source>
        <translation>Nazwa użytkownika:</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Nazwa użytkownika</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Hasło:</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Hasło</translation>
    </message>
    <message>
        <source>Save username and password for next time</source>
        <extracomment>Must fit 215 pixels in 8 point Arial (the check box is 232 pixels wide with its tick box).</extracomment>
        <translatorcomment>Shortened to fit the check box: &quot;Remember the name and password&quot;.</translatorcomment>
        <translation>Zapamiętaj nazwę i hasło</translation>
    </message>
    <message>
        <source>Login</source>
        <extracomment>The sign-in button; must fit 73 pixels in 8 point Arial beside its picture.</extracomment>
        <translation>Zaloguj</translation>
    </message>
    <message>
        <source>Select a mailing:</source>
        <translatorcomment>Uncertain: &quot;wysyłka&quot; for a mailing (an e-mail campaign); &quot;mailing&quot; is common too.</translatorcomment>
        <translation>Wybierz wysyłkę:</translation>
    </message>
    <message>
        <source>Select a mailing</source>
        <translatorcomment>Uncertain: &quot;wysyłka&quot; for a mailing (an e-mail campaign); &quot;mailing&quot; is common too.</translatorcomment>
        <translation>Wybierz wysyłkę</translation>
    </message>
    <message>
        <source>Download</source>
        <extracomment>Downloads the recipients and saves them; must fit 73 pixels in 8 point Arial.</extracomment>
        <translation>Pobierz</translation>
    </message>
</context>
<context>
    <name>Front</name>
    <message>
        <source>%1 could not be run: %2</source>
        <translation>Nie udało się uruchomić %1: %2</translation>
    </message>
</context>
<context>
    <name>NoDisplayWatch</name>
    <message>
        <source>The Qt platform &quot;%1&quot; could not be started</source>
        <translation>Nie udało się uruchomić platformy Qt „%1”</translation>
    </message>
    <message>
        <source>No display is set (DISPLAY is empty)</source>
        <translation>Nie ustawiono ekranu (DISPLAY jest pusta)</translation>
    </message>
    <message>
        <source>The display &quot;%1&quot; cannot be reached</source>
        <translation>Ekran „%1” jest nieosiągalny</translation>
    </message>
    <message>
        <source>%1, so the window cannot open; the list and export commands need none.</source>
        <extracomment>%1 says why, as in &quot;No display is set (DISPLAY is empty)&quot;.</extracomment>
        <translation>%1, więc nie można otworzyć okna; polecenia list i export go nie potrzebują.</translation>
    </message>
</context>
<context>
    <name>PasswordFile</name>
    <message>
        <source>The password file &quot;%1&quot; could not be read: %2.</source>
        <translation>Nie udało się odczytać pliku z hasłem „%1”: %2.</translation>
    </message>
    <message>
        <source>The password file &quot;%1&quot; is not a regular file.</source>
        <translation>Plik z hasłem „%1” nie jest zwykłym plikiem.</translation>
    </message>
    <message>
        <source>The password file &quot;%1&quot; belongs to another user.</source>
        <translation>Plik z hasłem „%1” należy do innego użytkownika.</translation>
    </message>
    <message>
        <source>The password file &quot;%1&quot; is open to other users (mode %2); chmod 600 makes it yours alone.</source>
        <translation>Plik z hasłem „%1” jest dostępny dla innych użytkowników (tryb %2); po chmod 600 będzie tylko twój.</translation>
    </message>
    <message>
        <source>The password file &quot;%1&quot; was replaced while it was opened.</source>
        <translation>Plik z hasłem „%1” został zastąpiony podczas otwierania.</translation>
    </message>
</context>
<context>
    <name>PictureButton</name>
    <message>
        <source>Not available</source>
        <translatorcomment>Describes a button (&quot;przycisk&quot;, masculine).</translatorcomment>
        <translation>Niedostępny</translation>
    </message>
</context>
<context>
    <name>RequestProgress</name>
    <message>
        <source>Waiting for the service</source>
        <translation>Oczekiwanie na usługę</translation>
    </message>
    <message>
        <source>Receiving %1 of %2 (%3 %)</source>
        <extracomment>%1 and %2 are sizes such as &quot;1.2 MB&quot;, %3 the whole percent received.</extracomment>
        <translation>Odbieranie %1 z %2 (%3%)</translation>
    </message>
    <message>
        <source>Receiving %1</source>
        <translation>Odbieranie %1</translation>
    </message>
    <message>
        <source> — Esc cancels</source>
        <extracomment>Follows each of the texts above, after a space and a dash.</extracomment>
        <translation> — Esc anuluje</translation>
    </message>
    <message>
        <source>Request progress</source>
        <translation>Postęp żądania</translation>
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
        <translation>Wystąpił błąd podczas komunikacji z serwerem Veltrano.<byte value="xd"/>
Sprawdź ustawienia połączenia z Internetem i upewnij się,<byte value="xd"/>
że masz połączenie z Internetem.<byte value="xd"/>
<byte value="xd"/>
Jeśli problem się powtarza, spróbuj ponownie później.</translation>
    </message>
</context>
<context>
    <name>TerminalProgress</name>
    <message>
        <source>Waiting for the service</source>
        <translation>Oczekiwanie na usługę</translation>
    </message>
    <message>
        <source>Receiving %1</source>
        <translation>Odbieranie %1</translation>
    </message>
    <message>
        <source>Receiving %1 of %2 (%3 %)</source>
        <translation>Odbieranie %1 z %2 (%3%)</translation>
    </message>
    <message>
        <source> — Ctrl+C cancels</source>
        <translation> — Ctrl+C anuluje</translation>
    </message>
</context>
<context>
    <name>UserPrompts</name>
    <message>
        <source>Save recipients as text file</source>
        <translation>Zapisz odbiorców jako plik tekstowy</translation>
    </message>
    <message>
        <source>*.txt</source>
        <extracomment>The save dialog&apos;s filter; a translation may name the files before the pattern, as in &quot;Text files (*.txt)&quot;, but keeps the pattern.</extracomment>
        <translation>Pliki tekstowe (*.txt)</translation>
    </message>
</context>
</TS>
