<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>BKDataTypes</name>
    <message>
        <location filename="../Frameworks/BKDataTypes/BKErrors.cpp" line="+11"/>
        <source>This change cannot be made to the selected rows.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The place to put the rows is no longer in the outline.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A row cannot be moved into itself or into one of the rows it contains.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>This outline cannot make this change.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/BKDataTypes/BKPasteboard.cpp" line="+60"/>
        <source>There is nothing on the clipboard that can be pasted here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The selected rows cannot be copied in the form asked for.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The data on the clipboard is damaged or in a form that cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Platform</name>
    <message>
        <location filename="../Frameworks/Platform/AtomicFile.cpp" line="+26"/>
        <source>The file “%1” couldn’t be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/Platform/BinaryPropertyList.cpp" line="+74"/>
        <source>An object lies outside the object table.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <location line="+3"/>
        <source>An object’s length is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+31"/>
        <source>The property list holds a null or an unknown value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>An integer is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <location filename="../Frameworks/Platform/PropertyList.cpp" line="+603"/>
        <source>An integer does not fit in 64 bits.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>A real number is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>A date is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <location filename="../Frameworks/Platform/PropertyList.cpp" line="+62"/>
        <source>A date is out of the range a property list can hold.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>A data object runs past the end of the objects.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+12"/>
        <source>A string runs past the end of the objects.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-9"/>
        <location line="+15"/>
        <location filename="../Frameworks/Platform/PropertyList.cpp" line="-504"/>
        <location line="+89"/>
        <location line="+311"/>
        <source>A string holds a NUL character.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-13"/>
        <source>An ASCII string holds a byte that is not ASCII.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>A UTF-16 string is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+3"/>
        <source>A string holds an unpaired surrogate.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <location filename="../Frameworks/Platform/PropertyList.cpp" line="-329"/>
        <source>The property list holds an archived object reference.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>A collection runs past the end of the objects.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The property list holds an object of a type property lists do not hold (0x%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>The binary property list is too short.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The binary property list’s trailer is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The binary property list’s offset table is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <location line="+54"/>
        <location filename="../Frameworks/Platform/PropertyList.cpp" line="-98"/>
        <location line="+722"/>
        <source>The property list is nested too deeply.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-32"/>
        <source>A reference names no object.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>A dictionary key is not a string.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>An object contains itself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>The property list refers to the same objects so often that reading it would exhaust memory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/Platform/Error.cpp" line="+62"/>
        <source>The operation was cancelled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The operation couldn’t be completed. (%1 error %2.)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/Platform/PropertyList.cpp" line="-774"/>
        <source>The data couldn’t be read because it isn’t in the correct format.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The data couldn’t be written because it isn’t in the correct format.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+77"/>
        <source>A string is not valid UTF-8.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>An array has a missing element.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+29"/>
        <source>A dictionary key is not valid UTF-8.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>The property list holds a value of unknown type.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>The value is nested too deeply.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>The integer %1 is too large.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>A date is not valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The date %1 is out of the range a property list can hold.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+53"/>
        <source>A value of type %1 can’t be stored in a property list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>An empty value can’t be stored in a property list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+98"/>
        <source>A quoted value in a declaration is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+37"/>
        <source>A processing instruction is not closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>A processing instruction is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>The document declares its own entities.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The document type declaration is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The document type declaration is not closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>The plist element is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>A string holds an “&amp;” that starts no entity.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>A string holds an unknown entity.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>A string holds a character reference to no character.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+36"/>
        <source>An integer is not a number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>An integer has a leading zero.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+35"/>
        <source>A real number is not a number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <location line="+4"/>
        <source>A date is not in the form 2001-01-01T00:00:00Z.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <location line="+4"/>
        <source>A data element is not valid base64.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>An element is not closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>An element stands inside a value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A comment or CDATA section stands inside a value that is not text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+62"/>
        <source>A comment is not closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-59"/>
        <source>A CDATA section is not closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A declaration stands inside a value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+98"/>
        <source>A closing tag does not match its element.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-94"/>
        <source>A closing tag is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>An integer is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A real number is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A date is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>A boolean element holds text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>The property list holds a NUL character.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The document holds text outside the elements.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>The document holds a declaration property lists do not have.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The document holds a second plist element.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+35"/>
        <source>The document holds an element property lists do not have.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-23"/>
        <source>An element’s tag is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The plist element is closed out of place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+13"/>
        <source>A dictionary key has no value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-8"/>
        <source>The document holds more than one value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>A key stands outside a dictionary.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>A key element is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>A dictionary value has no key.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>A number or date element is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The property list is incomplete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The data is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The data is too large.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>The binary property list is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The data is not a property list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>The property list is not a dictionary.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>The property list could not be encoded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+51"/>
        <source>“%1” couldn’t be moved aside: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/Platform/RegularFile.cpp" line="+31"/>
        <source>The file “%1” couldn’t be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+35"/>
        <source>it is a symbolic link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+11"/>
        <source>it is not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>it is too large (%1 bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+28"/>
        <source>it is too large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/Platform/UserDefaults.cpp" line="+176"/>
        <source>Settings can’t be saved because the settings file is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Settings can’t be saved because they would take more than %1 bytes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+229"/>
        <source>The data couldn’t be read because it is too large.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The settings are too large.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/Platform/UndoManager.cpp" line="+555"/>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Undo %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Redo %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlatformUI</name>
    <message>
        <location filename="../Frameworks/PlatformUI/Alert.cpp" line="+28"/>
        <location filename="../Frameworks/PlatformUI/Document.cpp" line="+211"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <location filename="../Frameworks/PlatformUI/Document.cpp" line="+1"/>
        <source>Don’t Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+104"/>
        <source>Do not show this message again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+32"/>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/PlatformUI/Document.cpp" line="-174"/>
        <source>Untitled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+77"/>
        <source>The document “%1” could not be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Documents of type “%1” cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+10"/>
        <source>The document “%1” could not be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-8"/>
        <source>Documents of type “%1” cannot be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Only local files can be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>A temporary location beside the file could not be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The existing file could not be moved aside.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The new file could not be moved into place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+52"/>
        <source>Do you want to save the changes made to the document “%1”?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Your changes will be lost if you don’t save them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/PlatformUI/DocumentController.cpp" line="+138"/>
        <source>The file “%1” couldn’t be opened because its type is not known.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+55"/>
        <source>Documents of type “%1” cannot be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Documents of type “%1” cannot be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/PlatformUI/MenuDescription.cpp" line="+69"/>
        <source>The menu description could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>%1 is not an object.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>%1 has a key equivalent of more than one character.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>%1 names an unknown modifier “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>%1 has a submenu that is not a list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>%1 has no title.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>The description is not a list of menus.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/PlatformUI/Window.cpp" line="+725"/>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Hide Toolbar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show Toolbar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Hide Tab Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show Tab Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Exit Full Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Enter Full Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/PlatformUI/WindowRestoration.cpp" line="+118"/>
        <source>Window state isn’t saved: the damaged saved state couldn’t be moved aside.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>The saved state has no list of windows.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/TesselAppKit/TAMainMenu.cpp" line="+24"/>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>F&amp;ormat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+146"/>
        <source>&amp;About %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pr&amp;eferences…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cu&amp;t</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select &amp;All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Show &amp;Toolbar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Enter &amp;Full Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Minimize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Show &amp;Previous Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show &amp;Next Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mo&amp;ve Tab to New Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mer&amp;ge All Windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show Tab &amp;Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/TesselAppKit/TAAppearance.cpp" line="+500"/>
        <source>The value of “%1” is not a number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The value of “%1” is not a color.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The value of “%1” is not a size (“{width, height}”).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The value of “%1” is not a set of edge insets (“{top, left, bottom, right}”).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The value of “%1” is neither true nor false.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The value of “%1” is not text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The value of “%1” does not describe a font.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The value of “%1” is not of the expected type.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TesselDataObjects</name>
    <message>
        <location filename="../Frameworks/VellocModel/TesselDataObjects/TDOEditingContext.cpp" line="+87"/>
        <source>%1 validation errors have occurred</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>.
The first three are:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+102"/>
        <location line="+359"/>
        <source>There is no entity named “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-341"/>
        <source>An object with the identifier “%1” already exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+70"/>
        <source>The object was already deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+500"/>
        <source>%1 has been deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>%1 needs a value for “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1 refers to %2 through “%3”, which has been deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The value of “%1” of %2 is not allowed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>%1 has %2 invalid values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/TesselDataObjects/TDOObject.cpp" line="+125"/>
        <source>%1 is in no editing context.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TesselFoundation</name>
    <message>
        <location filename="../Frameworks/TesselFoundation/VLRelativeDateFormatter.cpp" line="+62"/>
        <source>%1, %2</source>
        <comment>A day (Today, Mon, Jun 22) and its time (5:00 PM) in a date field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+83"/>
        <location filename="../Frameworks/TesselFoundation/VLRelativeDateParser.cpp" line="+108"/>
        <source>Today</source>
        <comment>A day shown in a date field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../Frameworks/TesselFoundation/VLRelativeDateParser.cpp" line="+3"/>
        <source>Tomorrow</source>
        <comment>A day shown in a date field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../Frameworks/TesselFoundation/VLRelativeDateParser.cpp" line="+3"/>
        <source>Yesterday</source>
        <comment>A day shown in a date field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/TesselFoundation/VLRelativeDateParser.cpp" line="-7"/>
        <source>today</source>
        <comment>A word typed into a date field; alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>tomorrow</source>
        <comment>A word typed into a date field; alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>yesterday</source>
        <comment>A word typed into a date field; alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>now</source>
        <comment>A word typed into a date field; alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>next</source>
        <comment>Typed before a weekday in a date field (next mon); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>this</source>
        <comment>Typed before a weekday in a date field (this fri); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>last</source>
        <comment>Typed before a weekday in a date field (last fri); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>in</source>
        <comment>Typed before an offset in a date field (in 2 weeks); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>at</source>
        <comment>Typed before a time in a date field (tomorrow at 5pm); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>ago</source>
        <comment>Typed after an offset in a date field (2 days ago); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>and</source>
        <comment>Typed between offsets in a date field (1 week and 2 days); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>noon</source>
        <comment>A time typed into a date field; alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>midnight</source>
        <comment>A time typed into a date field; alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>o&apos;clock</source>
        <comment>Typed after an hour in a date field (5 o&apos;clock); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>min|minute|minutes</source>
        <comment>Minutes typed into a date field (+30min); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>h|hour|hours</source>
        <comment>Hours typed into a date field (+2h); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>d|day|days</source>
        <comment>Days typed into a date field (+3d, 3 days); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>w|week|weeks</source>
        <comment>Weeks typed into a date field (2w, in 2 weeks); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>m|month|months</source>
        <comment>Months typed into a date field (+2m); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>y|year|years</source>
        <comment>Years typed into a date field (1y); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>st|nd|rd|th</source>
        <comment>Endings of a day number typed into a date field (25th); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+562"/>
        <source>“%1” could not be read as a date.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/TesselFoundation/VLTimeSpanFormatter.cpp" line="+41"/>
        <source>%1d</source>
        <comment>Days in a brief time span (2d)</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1h</source>
        <comment>Hours in a brief time span (1h 30m)</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1m</source>
        <comment>Minutes in a brief time span (1h 30m)</comment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n day(s)</source>
        <comment>A part of a time span read out (2 days)</comment>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n hour(s)</source>
        <comment>A part of a time span read out (1 hour, 30 minutes)</comment>
        <translation>
            <numerusform>%n hour</numerusform>
            <numerusform>%n hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n minute(s)</source>
        <comment>A part of a time span read out (1 hour, 30 minutes)</comment>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message>
        <location line="+17"/>
        <source>w|week|weeks</source>
        <comment>Weeks typed into a time span (2w); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>mo|month|months</source>
        <comment>Months typed into a time span (1mo); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>“%1” could not be read as a time span.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+39"/>
        <source>%1, %2</source>
        <comment>Two parts of a time span read out (1 hour, 30 minutes)</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 %2</source>
        <comment>Two parts of a brief time span (1h 30m)</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+38"/>
        <source>and</source>
        <comment>Typed between parts of a time span (1 hour and 30 minutes); alternatives separated by |</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Toolbar</name>
    <message>
        <location filename="../App/DocumentWindowControllerToolbar.cpp" line="+29"/>
        <source>Sync</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Synchronize this database with the sync server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Back/Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Go back or forward to the places you were before</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Go back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Go forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Search the actions and projects of this window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Share</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Copy the selected items as a link or as TaskPaper text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flag or unflag the selected actions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>View Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show the view options of this perspective</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quick Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Go to a project, folder, tag or perspective by its name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quick Entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add new actions in the Quick Entry panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inspect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inspector</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show or hide the inspector</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Focus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hide all but the selected projects</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tr</name>
    <message>
        <location filename="../App/MainMenu.cpp" line="+19"/>
        <source>Show in File &amp;Manager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Rebuild Database…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Save Anonymized Copy of Database…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>&amp;Organize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/DocumentWindowControllerToolbar.cpp" line="+41"/>
        <source>Share</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/PlatformTreeControllerMenus.cpp" line="+519"/>
        <location filename="../App/DocumentWindowControllerToolbar.cpp" line="+1"/>
        <source>Copy as Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <location filename="../App/DocumentWindowControllerToolbar.cpp" line="+1"/>
        <source>Copy as TaskPaper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Duplicate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+2"/>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <location line="+1"/>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Parallel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sequential</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Single Actions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Complete with Last Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Add Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Add Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Add Sequential Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Add Parallel Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Add Single Action List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Add Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Add Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Add Inside</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Add Outside</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Indent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Outdent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Convert to Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Convert to Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+2"/>
        <source>Organize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <location line="+14"/>
        <source>Sort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Unflag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Flag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Mark Reviewed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Attach File…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+89"/>
        <source>Complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-82"/>
        <source>Skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Drop Completely</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Drop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Focus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Show in Projects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Show in Inbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Show in Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Open in New Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/DatabaseFileCommands.cpp" line="+28"/>
        <source>The anonymized copy of the database could not be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/TreeControllerPlatformPasting.cpp" line="+28"/>
        <source>Data conversion failed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Velloc</name>
    <message>
        <location filename="../App/Application.cpp" line="+80"/>
        <source>Another application had the Velloc document locked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/Controller.cpp" line="+73"/>
        <location filename="../App/DefaultDatabase.cpp" line="+97"/>
        <location filename="../App/FirstRunController.cpp" line="+225"/>
        <source>The database “%1” does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+236"/>
        <source>Your latest changes to “%1” could not be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>If you quit now, the changes made since the last successful save will be lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Don’t Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quit Anyway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/DatabaseErrors.cpp" line="+59"/>
        <source>Reload Document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Revert This Change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/VLIConfirmationSheets.cpp" line="+56"/>
        <location line="+52"/>
        <location line="+47"/>
        <location filename="../App/ContentTableView/VLIContentOutlineView.cpp" line="+289"/>
        <location filename="../App/DatabaseErrors.cpp" line="+2"/>
        <location line="+70"/>
        <location filename="../App/Document.cpp" line="+560"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/DatabaseErrors.cpp" line="-51"/>
        <source>%1 validation errors have occurred</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>.
The first three are:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+41"/>
        <location filename="../App/Sync/SyncManager.cpp" line="+47"/>
        <source>Sync not configured.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to replace this computer&apos;s database without a server database to download.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Replace local database?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Sync and Replace Database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+48"/>
        <source>Velloc version: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Required version: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Missing features: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Velloc cannot read a database of a newer version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Cannot Read Sync Database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cannot Read Database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The database you are attempting to sync with requires %1 or newer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The database you are attempting to open requires %1 or newer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>“%1”</source>
        <comment>a feature&apos;s name in a list</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The database you are attempting to sync with uses features this version of Velloc does not have: %1. Upgrade this copy of Velloc to the latest version to continue syncing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The database you are attempting to open uses features this version of Velloc does not have: %1. Upgrade this copy of Velloc to the latest version to open this file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Upgrade this copy of Velloc to the latest version to continue syncing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Upgrade this copy of Velloc to the latest version to open this file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Turn Off Sync</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <location filename="../App/DefaultDatabase.cpp" line="+81"/>
        <location filename="../App/UndoDrivenSaver.cpp" line="+257"/>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Contact Support</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Check for Updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/DefaultDatabase.cpp" line="-108"/>
        <source>Unable to create application support directory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed to create &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>“%1” is not a Velloc database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+46"/>
        <source>No free name was found to move “%1” aside.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>“%1” could not be moved aside.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>“%1” was not a Velloc database, so it was moved aside.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>It is now “%1” in %2, unchanged. A new database can be made in its place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/Document.cpp" line="-367"/>
        <source>Cannot open file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unknown file type &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>The database uses features this version does not know.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Opening Velloc document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+139"/>
        <source>Cannot overwrite file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A file already exists at &quot;%1&quot;, but archive documents can only be written to new locations.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>The database to import does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The database to import could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+176"/>
        <source>Rebuilding your Velloc database will analyze and consolidate all of your entries to make sure they are consistent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>This is essentially equivalent to backing up and then restoring your database.  If you are having problems with your database, this process may help.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Rebuild</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+95"/>
        <source>There is no document window to ask in.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Velloc is quitting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/DocumentController.cpp" line="+33"/>
        <source>Velloc Database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Velloc Backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Velloc Archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Velloc Database Lock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/FirstRunController.cpp" line="-191"/>
        <location filename="../App/SeedDatabase.cpp" line="+53"/>
        <source>A database already exists at “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The previous version’s database could not be copied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>“%1” could not be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>“%1” could not be copied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/DatabaseFileCommands.cpp" line="+62"/>
        <source>The database could not be found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Choose a place outside the database itself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The folder “%1” cannot be written to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The database could not be copied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <location filename="../App/FirstRunController.cpp" line="+3"/>
        <source>The copy could not be moved into place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Choose a location to save the anonymized database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Velloc databases (*.vldb)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Anonymized %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/FirstRunController.cpp" line="+42"/>
        <source>Welcome to Velloc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+50"/>
        <source>No database of a previous version was found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/SeedDatabase.cpp" line="+11"/>
        <source>The database could not be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/Sync/SyncManager.cpp" line="+1"/>
        <source>No sync server is set up.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/UndoDrivenSaver.cpp" line="-34"/>
        <source>The database could not be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Reopen Database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Reopening the database discards the changes that could not be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keep them to go on working; they are saved as soon as the database can take them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keep Changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Discard Changes and Reopen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/Theme/VLIThemeCoordinator.cpp" line="+39"/>
        <source>Automatic</source>
        <comment>Appearance Settings: Color Palette option</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Light</source>
        <comment>Appearance Settings: Color Palette option</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dark</source>
        <comment>Appearance Settings: Color Palette option</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Black</source>
        <comment>Appearance Settings: Color Palette option</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/Theme/VLIThemedAppearance.cpp" line="+161"/>
        <source>Missing color palette property list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The color palette property list of the style cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/Theme/VLIThemeProblemReport.cpp" line="+35"/>
        <source>The following fonts used by the style are not available:</source>
        <comment>style problem report section heading</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The following text styles defined by the style can&apos;t be instantiated:</source>
        <comment>style problem report section heading</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No values are defined for the following keys. The default values will be used:</source>
        <comment>style problem report section heading</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The following keys are defined in the style but unused by Velloc. Their values will be ignored:</source>
        <comment>style problem report section heading</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>This is an unrecoverable problem. This style cannot be used.</source>
        <comment>style problem report summary</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+59"/>
        <source>The imported style has some problems. It may still be usable, but you may notice that some parts of the interface use unexpected fonts or colors.</source>
        <comment>style import problem report message text</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Please see the detailed report below for a description of the problems found in the style “%1”.</source>
        <comment>style import problem report information text for style {name}</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+13"/>
        <source>OK</source>
        <comment>button title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-11"/>
        <source>The imported style has serious problems that prevent it from being used.</source>
        <comment>style import problem report message text</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The style “%1” cannot be imported. Please see the detailed report below for a description of the problems found. To use this style you can either correct the problems or ask the author of the style for an updated version.</source>
        <comment>style import problem report information text for style {name}</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Cancel Import</source>
        <comment>button title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The built-in style has problems that prevent it from being used.</source>
        <comment>style import problem report message text</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The built-in style “%1” has problems that prevent it from being used. Typically this is because a font that came with your system is disabled or not installed. Please see the detailed report below for a description of the problems found in the style.</source>
        <comment>style import problem report information text for style {name}</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The custom style has problems that prevent it from being used. You can choose to permanently delete this custom style. Do you want to delete this style?</source>
        <comment>style import problem report message text</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The custom style “%1” has problems that prevent it from being used. You may be able to fix these by installing or enabling additional fonts on your computer. Please see the detailed report below for a description of the problems found in the style.</source>
        <comment>style import problem report information text for style {name}</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Cancel Selection</source>
        <comment>button title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Delete Custom Style</source>
        <comment>button title</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/TableCellView.cpp" line="+585"/>
        <location line="+2"/>
        <source>untitled</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location filename="../App/ContentTableView/VLIMetadataItemsLayoutManager.cpp" line="+599"/>
        <source>%n notification(s)</source>
        <comment>A row&apos;s notifications field</comment>
        <translation>
            <numerusform>%n notification</numerusform>
            <numerusform>%n notifications</numerusform>
        </translation>
    </message>
    <message>
        <location line="+135"/>
        <source>All Day</source>
        <comment>An all-day calendar event&apos;s time in a forecast row</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 – %2</source>
        <comment>A calendar event&apos;s time span: start and end time</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/VLIOutlineViewControllerCommands.cpp" line="+338"/>
        <source>Expand Item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Expand Items</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Expand Item Completely</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Expand Items Completely</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Collapse Item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Collapse Items</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Collapse Item Completely</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Collapse Items Completely</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/VLIOutlineViewControllerEditing.cpp" line="+468"/>
        <source>This item was changed elsewhere while you were editing it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>You typed “%1”. Meanwhile it was changed to “%2”. Which one should it keep?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Keep Your Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keep the Other Change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/VLIOutlineViewControllerSorting.cpp" line="+197"/>
        <source>The selected rows could not be sorted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nothing was changed. Some of the rows can no longer be sorted in place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Sort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/VLIStatusCircleButton.cpp" line="+79"/>
        <source>Available</source>
        <comment>The state a status circle reads out</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Blocked</source>
        <comment>The state a status circle reads out</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Deferred</source>
        <comment>The state a status circle reads out</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>On Hold</source>
        <comment>The state a status circle reads out</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Completed</source>
        <comment>The state a status circle reads out</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dropped</source>
        <comment>The state a status circle reads out</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Overdue</source>
        <comment>A status circle&apos;s date state</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Due Soon</source>
        <comment>A status circle&apos;s date state</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Flagged</source>
        <comment>A status circle&apos;s flag state</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Repeating</source>
        <comment>A status circle&apos;s repetition state</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Status</source>
        <comment>The status circle&apos;s accessible name before its row names it</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Click to mark as remaining.</source>
        <comment>The status circle&apos;s tip on a completed or dropped item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Click to complete; Alt-click to drop.</source>
        <comment>The status circle&apos;s tip on a remaining item</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/VLITitleTextFieldCustomFieldEditor.cpp" line="+163"/>
        <source>Check Spelling Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/DocumentSplitViewController.cpp" line="+728"/>
        <location line="+27"/>
        <source>Show Perspectives Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-27"/>
        <source>Hide Perspectives Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+26"/>
        <source>Show Sidebar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-26"/>
        <source>Hide Sidebar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+25"/>
        <source>Show Inspector</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-25"/>
        <source>Hide Inspector</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/DocumentWindowControllerAdding.cpp" line="+304"/>
        <source>New Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>New Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>New Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/DocumentWindowControllerCommands.cpp" line="+167"/>
        <location line="+263"/>
        <source>Focus on Selected Projects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-258"/>
        <location line="+5"/>
        <source>Focus on “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>Focus on %n Projects and Folders</source>
        <translation>
            <numerusform>Focus on %n Projects and Folders</numerusform>
            <numerusform>Focus on %n Projects and Folders</numerusform>
        </translation>
    </message>
    <message>
        <location line="+87"/>
        <source>Skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentControllers/ReviewBarView.cpp" line="+144"/>
        <location filename="../App/ContentControllers/ReviewContentViewController.cpp" line="+254"/>
        <source>Review</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Previous Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Next Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <location filename="../App/DocumentWindowControllerCommands.cpp" line="+47"/>
        <source>Mark Reviewed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/DocumentWindowControllerCommands.cpp" line="+48"/>
        <source>New &amp;Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New &amp;Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>New Para&amp;llel Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New Se&amp;quential Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New Single Actions L&amp;ist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New &amp;Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>New Ta&amp;g</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Duplicat&amp;e</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Copy as &amp;Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Copy &amp;as TaskPaper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set &amp;Flag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Co&amp;mplete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dr&amp;op</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Attach F&amp;ile…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>S&amp;kip Occurrence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Mark &amp;Reviewed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>&amp;Indent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Outdent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move &amp;Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move &amp;Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>U&amp;ngroup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Expand All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Collapse All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>&amp;Wrap Long Titles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Titles on One &amp;Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../App/Tabs/SidebarOutlineView.cpp" line="+122"/>
        <source>Sidebar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inspector</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/DocumentWindowControllerDocument.cpp" line="+180"/>
        <source>%1: %2</source>
        <comment>window title: the database&apos;s name and the perspective&apos;s</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 (Focus: %2)</source>
        <comment>window title: the perspective and what the window is focused on</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/DocumentWindowControllerFocus.cpp" line="+141"/>
        <location filename="../App/Tabs/SidebarTableCellView.cpp" line="+417"/>
        <source>Inbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <location filename="../App/Tabs/SidebarTableCellView.cpp" line="+0"/>
        <source>Untagged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/DocumentWindowControllerNavigation.cpp" line="+413"/>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/DocumentWindowControllerValidation.cpp" line="+156"/>
        <location line="+30"/>
        <source>Unfocus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-18"/>
        <source>Clear Flag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Set Flag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Stop focusing on projects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Focus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hide all but the selected projects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/VLIActionProxyCellViewServices.cpp" line="+298"/>
        <source>Flagged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Inherited Flagged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Unflagged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Includes one or more attachments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Includes note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Empty note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+52"/>
        <source>Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+179"/>
        <location filename="../App/DocumentWindowControllerValidation.cpp" line="+6"/>
        <source>Unflag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <location filename="../App/DocumentWindowControllerValidation.cpp" line="+0"/>
        <source>Flag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/Extensions/VLISearchField.cpp" line="+13"/>
        <location line="+3"/>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/PerspectiveBarViewController.cpp" line="+68"/>
        <source>Perspectives</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/Perspectives/PerspectiveToolbarHelper.cpp" line="+141"/>
        <source>Switch to the %1 perspective</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentControllers/ContentViewController.cpp" line="+379"/>
        <source>No matching items here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+282"/>
        <location line="+8"/>
        <source>Show Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-8"/>
        <source>Show Notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Hide Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Hide Notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+4"/>
        <location filename="../App/ContentTableView/VLIInlineNote.cpp" line="+558"/>
        <source>Edit Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Edit Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Show All Notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Hide All Notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentControllers/ContentViewControllers.cpp" line="+399"/>
        <source>The Forecast view is not available yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The Nearby view is not available yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The Search view is not available yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>This view is not available yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentControllers/ContentWrapperViewController.cpp" line="+143"/>
        <source>clear filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clear the sidebar selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentControllers/VLIContentOutlineViewControllerCommands.cpp" line="+449"/>
        <source>Simplify Note Style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The note styles could not be simplified. No note was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentControllers/VLIContentOutlineViewControllerFind.cpp" line="+509"/>
        <source>Replace All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The text could not be replaced. Nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/SidebarViewController.cpp" line="+809"/>
        <source>Add a project or folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Add a tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add an item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Shortcuts for common commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/Tabs/SidebarTableCellView.cpp" line="-45"/>
        <source>needs review</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>%n action(s) due soon</source>
        <comment>sidebar row</comment>
        <translation>
            <numerusform>%n action due soon</numerusform>
            <numerusform>%n actions due soon</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n action(s) overdue</source>
        <comment>sidebar row</comment>
        <translation>
            <numerusform>%n action overdue</numerusform>
            <numerusform>%n actions overdue</numerusform>
        </translation>
    </message>
    <message>
        <location line="+267"/>
        <location line="+183"/>
        <source>inactive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-181"/>
        <location line="+183"/>
        <source>completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-181"/>
        <location line="+115"/>
        <location line="+68"/>
        <source>dropped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/Tabs/Tree/TabTreeControllerExtensions.cpp" line="+53"/>
        <source>Add Parallel Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Sequential Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Single Action List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/VLIMetadataTagCollectionView.cpp" line="+50"/>
        <source>The tags on the clipboard are too large to be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The tags on the clipboard contain declarations that are not accepted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The tags on the clipboard could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+233"/>
        <source>Remove Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <location line="+94"/>
        <location filename="../App/Tabs/Tree/TabTreeControllerExtensions.cpp" line="+9"/>
        <source>Add Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-77"/>
        <location line="+22"/>
        <location line="+55"/>
        <source>Move Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Remove “%1” from Items</source>
        <extracomment>Format string for a menu item that will remove a tag from a mixed selection of tasks &amp; projects. Token will be replaced with a tag name.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Remove “%1” from Project</source>
        <extracomment>Format string for a menu item that will remove a tag from a single project. Token will be replaced with a tag name.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Remove “%1” from Actions</source>
        <extracomment>Format string for a menu item that will remove a tag from multiple tasks. Token will be replaced with a tag name.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Remove “%1” from Action</source>
        <extracomment>Format string for a menu item that will remove a tag from a single task. Token will be replaced with a tag name.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/Completion/VLICompletionController.cpp" line="+134"/>
        <source>Completions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/TagCollectionView.cpp" line="+54"/>
        <source>+</source>
        <comment>tag placeholder string for action row when at least one other tag is assigned</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+579"/>
        <location filename="../App/ContentTableView/TagView.cpp" line="+340"/>
        <source>Show “%1” in Tags</source>
        <extracomment>Format string for a menu item that will navigate the user to a view that will display items that contain this Tag. Token will be replaced with a tag name.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <location filename="../App/ContentTableView/TagView.cpp" line="+4"/>
        <source>Remove “%1”</source>
        <extracomment>Format string for a menu item that will remove this Tag from a generic object. Token will be replaced with a tag name.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/TagEditorView.cpp" line="+42"/>
        <source>Assign tag field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>tag</source>
        <extracomment>The placeholder of the tag editor of an action row with no tags.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/VLIActionProxyCellView.cpp" line="+449"/>
        <source>Shown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Hidden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/VLIContentOutlineView.cpp" line="-144"/>
        <source>Content</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+141"/>
        <source>Attach one file to %n item(s)?</source>
        <translation>
            <numerusform>Attach one file to %n item?</numerusform>
            <numerusform>Attach one file to %n items?</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The same file will be added to the note of each selected item.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Attach</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+31"/>
        <location line="+77"/>
        <source>Attach File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Attach Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/VLIInlineNote.cpp" line="-360"/>
        <source>Add Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/VLINoteStyledTextView.cpp" line="+169"/>
        <source>Attachment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/PlatformTreeControllerMenus.cpp" line="-511"/>
        <source>Set Parallel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set Sequential</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set Single Actions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Complete with Last Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+516"/>
        <source>Cut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/StatusMainMenu.cpp" line="+49"/>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/TaskContextMenu.cpp" line="+54"/>
        <source>Active</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>On Hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dropped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+167"/>
        <source>Set Active</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Put On Hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/TreeControllerPlatformPasting.cpp" line="+29"/>
        <source>The items cannot be pasted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ContentTableView/VLIOutlineViewControllerPasteboard.cpp" line="+228"/>
        <source>Duplicate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../App/ControllerForecastTagAndSounds.cpp" line="+44"/>
        <location filename="../App/DocumentWindowControllerCommands.cpp" line="-55"/>
        <source>Apply Forecast Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Remove Forecast Tag</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VellocModel</name>
    <message>
        <location filename="../Frameworks/VellocModel/Attachments/VLMAnonymizer.cpp" line="+168"/>
        <source>No database or no destination was given to anonymize.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+109"/>
        <source>“%1” already exists; the anonymized copy is never written over anything.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-102"/>
        <source>The anonymized copy cannot be written inside “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The folder of “%1” does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>“%1” cannot be anonymized: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The anonymized copy of “%1” could not be written to “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+79"/>
        <source>The anonymized copy could not be moved to “%1”: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Attachments/VLMAttachmentFiles.cpp" line="+29"/>
        <source>the attachment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+61"/>
        <source>%1 cannot hold attached files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <location filename="../Frameworks/VellocModel/Objects/VLMAttachment.cpp" line="+30"/>
        <source>“%1” cannot be used as an attachment name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 is not in a database, so no file can be attached to it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Add Attachment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>The attachment %1 has no stored file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The attachment %1 is not in a database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The file of the attachment %1 cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>“%1” is not a folder to export %2 into.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>%1 could not be exported to “%2”: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>The attachment %1 was already deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete Attachment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <location filename="../Frameworks/VellocModel/Store/VLMXMLDataStore.cpp" line="+151"/>
        <location line="+16"/>
        <location filename="../Frameworks/VellocModel/Store/VLMXMLDataStoreMaintenance.cpp" line="+123"/>
        <location line="+134"/>
        <location line="+53"/>
        <location line="+55"/>
        <location filename="../Frameworks/VellocModel/Store/VLMXMLDataStoreSaving.cpp" line="+31"/>
        <source>The database is not open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The database “%1” does not keep attachments outside its transactions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The moved attachments are not a list of identifiers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <location filename="../Frameworks/VellocModel/Store/VLMXMLDataStoreMaintenance.cpp" line="+15"/>
        <source>“%1” does not name an attachment.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The attachment file “%1” is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Attachments/VLMDatabaseImport.cpp" line="+97"/>
        <source>The attachments of “%1” could not be copied into “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>“%1” cannot be imported: one of its attachment files is missing or damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+307"/>
        <source>Cannot import into %1: it is not a live %2 of the database “%3”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Some imported items were repaired.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>One item had lost the project, folder or tag it belonged to and was moved to the top level.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 items had lost the project, folder or tag they belonged to and were moved to the top level.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>One tag assignment, alarm or attachment whose item was missing could not be imported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 tag assignments, alarms or attachments whose items were missing could not be imported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Show Repaired Items</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>“%1” cannot be imported: the database to import into is not open for changes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>“%1” cannot be imported: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>no file was named.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/EditingContext/VLMEditingContext.cpp" line="+93"/>
        <location filename="../Frameworks/VellocModel/OutlineOrder/VLMFolderFunctions.cpp" line="+117"/>
        <source>No %1 has the identifier “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Unable to find multiple objects by persistent identifier.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Notes/VLMNamedObject.cpp" line="+267"/>
        <source>The styled note of %1 cannot be read (%2); it is shown as plain text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>The note of %1 cannot be changed: the object was deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>The note of %1 holds a character that cannot be stored (at position %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>The note of %1 refers to an attachment it does not have (“%2”).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The note of %1 links to “%2”, which is not a valid URL.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+63"/>
        <source>The note for %1 cannot be read (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The note text for %1 holds a character that cannot be stored (at position %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <location filename="../Frameworks/VellocModel/Objects/VLMTaskRepetition.cpp" line="+83"/>
        <source>%1 was deleted and cannot be changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>“%1” is not a value %2 stores.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 cannot be without its “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The styled note given for %1 cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The value given for “%1” of %2 is not allowed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+62"/>
        <source>%1 cannot be the parent of %2: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>it has no parent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>the project has no action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>it is of another kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>it was deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>an object cannot contain itself</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>it is inside the object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>its ancestors form a loop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Notes/VLMNoteXML.cpp" line="+130"/>
        <location line="+6"/>
        <source>bad value for “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>bad font size “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>bad alignment “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+106"/>
        <source>a document type declaration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>an unknown entity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>not a note (root element “%1”)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>a note without a version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>a note of a newer version (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>an attachment without identifier or URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>an unknown element “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>text outside the note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>text inside an attachment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>no note element</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Objects/VLMContext.cpp" line="+262"/>
        <source>Untitled Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Objects/VLMFolder.cpp" line="+107"/>
        <source>Untitled Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Objects/VLMPerspective.cpp" line="+106"/>
        <source>The perspective “%1” was made by a newer version of Velloc and cannot be imported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The perspective “%1” could not be imported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The perspective could not be exported to “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Untitled Perspective</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+80"/>
        <source>“%1” cannot be used as the name of a perspective’s icon.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The icon “%1” is larger than a perspective’s icon may be (1 MB).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+135"/>
        <location line="+56"/>
        <source>A file named “%1” already exists there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-53"/>
        <source>The folder “%1” does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>The perspective’s settings cannot be written as a property list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+16"/>
        <location line="+7"/>
        <location line="+7"/>
        <source>The folder “%1” could not be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>There is nothing at “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A perspective is a folder holding an Info.plist; this is not one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>It holds no Info.plist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Its Info.plist is not a regular file (a link, a folder or a device).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Its Info.plist is larger than a perspective’s may be (1 MB).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Its Info.plist cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Its Info.plist is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Its Info.plist does not describe a perspective.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Its Info.plist does not say which version of the format it is in.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>It is in version %1 of the format; this version of Velloc reads version %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Its Info.plist holds a “%1” that is not a text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Its Info.plist holds settings that are not a dictionary.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Its Info.plist names an icon file “%1”, which is not a plain file name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Its icon file is larger than a perspective’s icon may be (1 MB).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Its icon file is not a regular file (a link, a folder or a device).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Its icon file cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Its icon file is not a picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Its settings are larger than a database can hold.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Objects/VLMProjectInfo.cpp" line="+103"/>
        <source>Untitled Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Objects/VLMTask.cpp" line="+352"/>
        <source>Untitled Inbox Item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Untitled Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Objects/VLMTaskOperations.cpp" line="+221"/>
        <source>This database does not support planned dates. Migrate it to the current format to use them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The time zone of a completed or dropped item cannot be changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>This database does not support floating time zones. Migrate it to the current format to use them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+326"/>
        <source>Convert to Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Convert to Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/OutlineOrder/VLMFolderFunctions.cpp" line="-73"/>
        <source>the top level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Cannot insert %1: no database was given.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cannot insert %1 into %2: it has been deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cannot insert %1 into %2: it belongs to another database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cannot insert %1 into a deleted folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Cannot insert %1 into %2 at position %3: there are only %4.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Cannot insert %1 into %2: a folder cannot go into itself or its own folders.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Cannot insert %1 into %2: only folders and projects go there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+116"/>
        <source>project or folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/RowSupport/VLMResolution.cpp" line="+133"/>
        <source>%1 repeats. Drop only this occurrence?</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n item(s) repeat. Drop only this occurrence of each?</source>
        <translation>
            <numerusform>%n item repeats. Drop only this occurrence?</numerusform>
            <numerusform>%n items repeat. Drop only this occurrence of each?</numerusform>
        </translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Dropping this occurrence keeps the next one coming. Dropping it completely ends the repetition.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dropping this occurrence keeps the next ones coming. Dropping them completely ends their repetition.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Complete %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Complete %n item(s)?</source>
        <translation>
            <numerusform>Complete %n item?</numerusform>
            <numerusform>Complete %n items?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>It holds %n remaining action(s), which will be completed too.</source>
        <translation>
            <numerusform>It holds %n remaining action, which will be completed too.</numerusform>
            <numerusform>It holds %n remaining actions, which will be completed too.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>They hold %n remaining action(s), which will be completed too.</source>
        <translation>
            <numerusform>They hold %n remaining action, which will be completed too.</numerusform>
            <numerusform>They hold %n remaining actions, which will be completed too.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="-1"/>
        <source>It holds %n item(s), which will be completed too.</source>
        <translation>
            <numerusform>It holds %n item, which will be completed too.</numerusform>
            <numerusform>It holds %n items, which will be completed too.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>They hold %n item(s), which will be completed too.</source>
        <translation>
            <numerusform>They hold %n item, which will be completed too.</numerusform>
            <numerusform>They hold %n items, which will be completed too.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drop %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Drop %n item(s)?</source>
        <translation>
            <numerusform>Drop %n item?</numerusform>
            <numerusform>Drop %n items?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>It holds %n remaining action(s), which will be dropped too.</source>
        <translation>
            <numerusform>It holds %n remaining action, which will be dropped too.</numerusform>
            <numerusform>It holds %n remaining actions, which will be dropped too.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>They hold %n remaining action(s), which will be dropped too.</source>
        <translation>
            <numerusform>They hold %n remaining action, which will be dropped too.</numerusform>
            <numerusform>They hold %n remaining actions, which will be dropped too.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="-1"/>
        <source>It holds %n item(s), which will be dropped too.</source>
        <translation>
            <numerusform>It holds %n item, which will be dropped too.</numerusform>
            <numerusform>It holds %n items, which will be dropped too.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>They hold %n item(s), which will be dropped too.</source>
        <translation>
            <numerusform>They hold %n item, which will be dropped too.</numerusform>
            <numerusform>They hold %n items, which will be dropped too.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Delete %n item(s)?</source>
        <translation>
            <numerusform>Delete %n item?</numerusform>
            <numerusform>Delete %n items?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>It holds %n remaining action(s), which will be deleted too.</source>
        <translation>
            <numerusform>It holds %n remaining action, which will be deleted too.</numerusform>
            <numerusform>It holds %n remaining actions, which will be deleted too.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>They hold %n remaining action(s), which will be deleted too.</source>
        <translation>
            <numerusform>They hold %n remaining action, which will be deleted too.</numerusform>
            <numerusform>They hold %n remaining actions, which will be deleted too.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="-1"/>
        <source>It holds %n item(s), which will be deleted too.</source>
        <translation>
            <numerusform>It holds %n item, which will be deleted too.</numerusform>
            <numerusform>It holds %n items, which will be deleted too.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>They hold %n item(s), which will be deleted too.</source>
        <translation>
            <numerusform>They hold %n item, which will be deleted too.</numerusform>
            <numerusform>They hold %n items, which will be deleted too.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+16"/>
        <location line="+120"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMTreeController.cpp" line="+318"/>
        <source>Complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-119"/>
        <location line="+120"/>
        <source>Drop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-119"/>
        <location line="+120"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMTreeController.cpp" line="-172"/>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/RowSupport/VLMResolution.h" line="+36"/>
        <source>Drop This Occurrence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drop Completely</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location filename="../Frameworks/VellocModel/RowSupport/VLMTreeObjectCount.cpp" line="+43"/>
        <location line="+15"/>
        <source>%n project(s)</source>
        <translation>
            <numerusform>%n project</numerusform>
            <numerusform>%n projects</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="-13"/>
        <location line="+15"/>
        <source>%n action(s)</source>
        <translation>
            <numerusform>%n action</numerusform>
            <numerusform>%n actions</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="-13"/>
        <location line="+19"/>
        <source>%n item(s)</source>
        <translation>
            <numerusform>%n item</numerusform>
            <numerusform>%n items</numerusform>
        </translation>
    </message>
    <message>
        <location line="-18"/>
        <source>No items</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+14"/>
        <source>%n folder(s)</source>
        <translation>
            <numerusform>%n folder</numerusform>
            <numerusform>%n folders</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n tag(s)</source>
        <translation>
            <numerusform>%n tag</numerusform>
            <numerusform>%n tags</numerusform>
        </translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Store/VLMLockFile.cpp" line="+83"/>
        <source>another process</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>process %1 on “%2”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source> since %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+29"/>
        <source>The lock of the database “%1” cannot be made at “%2”: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Check that the folder holding the database can be written to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+152"/>
        <source>The database “%1” is locked by %2, which is no longer running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>If Velloc is not open elsewhere, you can take over the lock.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+26"/>
        <location filename="../App/Application.cpp" line="-10"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-26"/>
        <location line="+26"/>
        <source>Take Over the Lock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-18"/>
        <location line="+16"/>
        <source>The database “%1” is in use by %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-15"/>
        <source>Close the database there, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>If that computer no longer has the database open, you can take over its lock.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>The lock of the database “%1” kept changing while it was being taken.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Store/VLMPackage.cpp" line="+68"/>
        <source>The database “%1” cannot be opened: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>“%1” is a file, not a Velloc database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The database “%1” cannot be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>“%1” is not a Velloc database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The database “%1” has no transactions folder “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The database “%1” cannot be created: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+26"/>
        <source>The transactions of “%1” cannot be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The database “%1” holds a file that is not a transaction: “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+39"/>
        <source>The database is damaged: “%1” is not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>“%1” is too large to be a database file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>“%1” cannot be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+43"/>
        <source>“%1” could not be saved: %2. Nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>“%1” could not be saved (%2: %3). Nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>“%1” could not be removed: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>The folder “%1” could not be made: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Store/VLMReadOnlyDataStore.cpp" line="+118"/>
        <source>The read-only database was closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Store/VLMTransaction.cpp" line="+120"/>
        <source>%1 MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+85"/>
        <source>“%1” of %2 “%3”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <location filename="../Frameworks/VellocModel/Store/VLMTransactionReplay.cpp" line="+15"/>
        <source>The transaction “%1” cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1 holds %2 of more than %3 %4, the most a value may hold.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+32"/>
        <source>it holds an identifier or name of more than %1 characters (“%2”).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>it holds an identifier or name with a control character (“%1”).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+33"/>
        <source>%1 holds more than text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-18"/>
        <location line="+7"/>
        <source>a string is malformed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>%1 holds a property list nested more than %2 levels deep.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>a dictionary is malformed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+35"/>
        <location line="+90"/>
        <source>an integer is malformed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-82"/>
        <location line="+90"/>
        <source>a number is malformed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-83"/>
        <location line="+90"/>
        <source>a date is malformed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-79"/>
        <source>data is malformed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>it holds an unknown property-list element “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>it holds a value of unknown type “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>a property list is malformed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>a boolean is malformed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>a reference is malformed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+31"/>
        <location line="+5"/>
        <source>it is not a Velloc transaction (it declares a document type).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>it holds more elements and attributes than a transaction may (more than %1 ‘&lt;’ and ‘=’).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+109"/>
        <source>it inflates to more than the %1 a transaction may hold.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>its compressed data is damaged or truncated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>it is larger than the %1 a transaction may hold.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>it is not well-formed XML (%1 at byte %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>it is not a Velloc transaction.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>it was written in format version %1, which this version of Velloc does not read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>its identifier or date is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>it holds unexpected text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>a parent has no identifier.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <location line="+10"/>
        <source>it holds an unknown element “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-5"/>
        <source>a change names no object.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>a value has no key.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Store/VLMTransactionReplay.cpp" line="+84"/>
        <source>“%1” is not an attribute of %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>“%1” should refer to an object.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>“%1” refers to a %2, not a %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>“%1” refers to %2 “%3”, which no transaction made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>“%1” of %2 “%3” makes it its own ancestor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-26"/>
        <source>“%1” of %2 has a value of the wrong kind.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>“%1” of %2 has a value that is not allowed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+76"/>
        <location line="+85"/>
        <source>it deletes %1 “%2”, which no transaction made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-81"/>
        <location line="+35"/>
        <source>it inserts %1 “%2”, which already exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-16"/>
        <location line="+12"/>
        <location line="+15"/>
        <location line="+28"/>
        <source>it holds objects of an unknown kind “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-22"/>
        <source>it changes %1 “%2”, which no transaction made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+44"/>
        <source>The transaction “%1” cannot be used: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>another transaction has the same identifier.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>its parent transaction “%1” is not in the database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>its parents form a cycle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Store/VLMXMLDataStore.cpp" line="-13"/>
        <source>The database “%1” has changes not yet saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Store/VLMXMLDataStoreMaintenance.cpp" line="-350"/>
        <source>“%1” is not a database type.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>The permissions of “%1” could not be set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>“%1” could not be replaced.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>“%1” could not be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+24"/>
        <source>“%1” is not a fresh copy of this database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <location line="+134"/>
        <location line="+53"/>
        <location line="+53"/>
        <location filename="../Frameworks/VellocModel/Store/VLMXMLDataStoreSaving.cpp" line="-2"/>
        <source>The database “%1” is open read-only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-228"/>
        <source>Compacting the database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+181"/>
        <source>“%1” is not a capability name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Store/VLMXMLDataStoreOpening.cpp" line="+41"/>
        <source>The transaction “%1” names itself “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+365"/>
        <source>The transaction “%1” is in the database twice.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The database “%1” holds no root transaction.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The transaction “%1” belongs to another database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+116"/>
        <source>Rebuilding the database from its transactions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Store/VLMXMLDataStoreValidator.cpp" line="+18"/>
        <source>The transaction “%1” is damaged: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+39"/>
        <source>%1 refers to an unknown kind of object “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 refers to the unusable identifier “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>its identifier “%1” is not usable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>it names itself “%1”, its file “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>its parent “%1” is not a usable identifier.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>it names “%1” as its parent more than once or names itself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>its parent “%1” is not in the database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>it replaces the unusable transaction “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>change %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 is to an unknown kind of object “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 names the unusable identifier “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 deletes “%2” and gives it values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 sets “%2”, which a %3 does not have.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Store/VLMXMLDataStoreSaving.cpp" line="+57"/>
        <source>The database must be opened again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Your changes could not be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The database “%1” was moved or removed while it was open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Fetching/VLMDataStoreCaches.cpp" line="+368"/>
        <source>The database is open read-only, so no project can be made in it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Fetching/VLMCompletionDataSource.cpp" line="+335"/>
        <source>The database is not open, so nothing can be made in it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The database is open read-only, so nothing can be made in it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Only a project, a folder or a tag can be made here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The new item needs a name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <location filename="../Frameworks/VellocModel/Fetching/VLMDataStoreCaches.cpp" line="+3"/>
        <source>New Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Fetching/VLMDataStoreCaches.cpp" line="+3"/>
        <source>Miscellaneous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Only a single-actions list of this database can take the inbox’s items.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Fetching/VLMLiveFetch.cpp" line="+246"/>
        <location filename="../Frameworks/VellocModel/Perspectives/VLMAppAreaIdentifier.cpp" line="+67"/>
        <location filename="../Frameworks/VellocModel/Perspectives/VLMBuiltinPerspective.cpp" line="+47"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMContentTreeControllers.cpp" line="+753"/>
        <source>Inbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>No Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <location filename="../Frameworks/VellocModel/Perspectives/VLMAppAreaIdentifier.cpp" line="+4"/>
        <location filename="../Frameworks/VellocModel/Perspectives/VLMBuiltinPerspective.cpp" line="+4"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMCollation.cpp" line="+232"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMContentTreeControllers.cpp" line="-528"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMFlaggedTreeControllers.cpp" line="+247"/>
        <source>Flagged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Perspectives/VLMAppAreaIdentifier.cpp" line="-3"/>
        <location filename="../Frameworks/VellocModel/Perspectives/VLMBuiltinPerspective.cpp" line="-3"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMContentTreeControllers.cpp" line="+586"/>
        <source>Projects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../Frameworks/VellocModel/Perspectives/VLMBuiltinPerspective.cpp" line="+1"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMTagsContentTreeController.cpp" line="+534"/>
        <source>Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../Frameworks/VellocModel/Perspectives/VLMBuiltinPerspective.cpp" line="+1"/>
        <source>Forecast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../Frameworks/VellocModel/Perspectives/VLMBuiltinPerspective.cpp" line="+2"/>
        <source>Nearby</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../Frameworks/VellocModel/Perspectives/VLMBuiltinPerspective.cpp" line="+1"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMReviewTreeControllers.cpp" line="+603"/>
        <source>Review</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMContentTreeControllers.cpp" line="-756"/>
        <source>Completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Custom Perspective</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Perspectives/VLMBuiltinPerspective.cpp" line="+1"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMSearchContentTreeController.cpp" line="+167"/>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Perspectives/VLMCustomPerspectiveSettings.cpp" line="+101"/>
        <source>This perspective uses rules this version of Velloc cannot apply, so it shows nothing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Open it in a newer version of Velloc, or change its rules here (the rules this version cannot apply are kept as they are).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Perspectives/VLMPerspectivesController.cpp" line="+308"/>
        <source>The perspective cannot be imported because no database is open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Perspectives/VLMPerspectiveWrapper.cpp" line="+122"/>
        <source>New Perspective</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>New Perspective %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+84"/>
        <source>Import Perspective</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Trees/VLMCustomPerspectiveTreeControllers.cpp" line="+659"/>
        <location line="+17"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMTreeController.cpp" line="-109"/>
        <source>The actions cannot be put there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Trees/VLMTreeController.cpp" line="+99"/>
        <source>New Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New Action Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ungroup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Indent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Outdent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Move</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Trees/VLMCollation.cpp" line="-175"/>
        <source>Overdue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>In the Next Week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMReviewTreeControllers.cpp" line="-559"/>
        <source>Yesterday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMReviewTreeControllers.cpp" line="-1"/>
        <source>In the Last Week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMReviewTreeControllers.cpp" line="-1"/>
        <source>In the Last Month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMReviewTreeControllers.cpp" line="-1"/>
        <source>Earlier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No Due Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No Defer Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No Planned Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Not Completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No Review Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>No Grouping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMSortingOptions.cpp" line="+64"/>
        <source>Due Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMSortingOptions.cpp" line="+1"/>
        <source>Defer Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMSortingOptions.cpp" line="+1"/>
        <source>Planned Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMSortingOptions.cpp" line="+1"/>
        <source>Completion Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMSortingOptions.cpp" line="+1"/>
        <source>Date Added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMSortingOptions.cpp" line="+1"/>
        <source>Date Changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMTreeController.cpp" line="+154"/>
        <source>Flag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMSortingOptions.cpp" line="+3"/>
        <source>Next Review</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+94"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMReviewTreeControllers.cpp" line="+237"/>
        <source>No Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Not Flagged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Trees/VLMTreeController.cpp" line="+0"/>
        <source>Unflag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Mark Incomplete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Forecast/VLMCalendarEvent.cpp" line="+135"/>
        <source>The calendar file “%1” is not a calendar that can be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+114"/>
        <source>The calendar file “%1” could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The file holds binary data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+25"/>
        <source>The file does not begin with a calendar.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-16"/>
        <source>The calendar in the file is incomplete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The file has an error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+34"/>
        <source>An event in the file has no start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Forecast/VLMForecastDayNode.cpp" line="+79"/>
        <source>Calendar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Past Due</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../Frameworks/VellocModel/Notifications/VLMCompositeNotificationDataSource.cpp" line="+87"/>
        <source>Due</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../Frameworks/VellocModel/Notifications/VLMCompositeNotificationDataSource.cpp" line="-4"/>
        <source>Planned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Deferred Until</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Forecast Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+91"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMCollation.cpp" line="-177"/>
        <source>Past</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Future</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMCollation.cpp" line="+2"/>
        <location line="+12"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMReviewTreeControllers.cpp" line="-233"/>
        <source>Today</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+4"/>
        <location filename="../Frameworks/VellocModel/Trees/VLMCollation.cpp" line="-10"/>
        <source>Tomorrow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Today, %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location filename="../Frameworks/VellocModel/Forecast/VLMForecastEventStoreCoordinator.cpp" line="+208"/>
        <source>The calendar folder “%1” holds more than %n calendar file(s); the others were not read.</source>
        <translation>
            <numerusform>The calendar folder “%1” holds more than %n calendar file; the others were not read.</numerusform>
            <numerusform>The calendar folder “%1” holds more than %n calendar files; the others were not read.</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Objects/VLMRepetitionRule.cpp" line="+225"/>
        <source>The repetition rule is longer than %1 characters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The repetition rule holds characters no recurrence rule has.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The repetition rule is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>The repetition rule part “%1” is not supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>“%1” is not a part of a recurrence rule.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The repetition rule gives “%1” more than once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The value “%1” of “%2” in the repetition rule cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The repetition rule lists more than %1 values for “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The frequency “%1” is not one Velloc repeats by.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+84"/>
        <source>The repetition rule needs a frequency (FREQ).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A repetition rule may end after a number of occurrences or on a date, not both.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>A rule that repeats by minutes or hours cannot also name days, months or positions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Numbered weekdays need a monthly or yearly repetition rule.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+11"/>
        <location line="+11"/>
        <location line="+35"/>
        <source>The repetition rule never gives a date.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-54"/>
        <source>Days of the month cannot be given in a weekly repetition rule.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Positions (BYSETPOS) need a monthly or yearly rule that names days or months.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+44"/>
        <source>The repetition rule cannot be expanded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+114"/>
        <source>The repetition schedule type %1 is not one Velloc knows.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>“%1” is not a date an action repeats on.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>This database does not support repeating on the planned date. Migrate it to the current format to use it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>This database does not support repeating regularly on the defer date. Migrate it to the current format to use it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>This database does not support catching up automatically. Migrate it to the current format to use it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+161"/>
        <source>the first %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the second %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the third %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the fourth %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the fifth %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the last %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the second-to-last %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the third-to-last %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>the last day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the second-to-last day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the third-to-last day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>day %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+35"/>
        <source>every %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>weekday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>weekend day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Repeats every minute</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Repeats every %n minute(s)</source>
        <translation>
            <numerusform>Repeats every %n minute</numerusform>
            <numerusform>Repeats every %n minutes</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Repeats hourly</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Repeats every %n hour(s)</source>
        <translation>
            <numerusform>Repeats every %n hour</numerusform>
            <numerusform>Repeats every %n hours</numerusform>
        </translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Repeats daily</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Repeats every %n day(s)</source>
        <translation>
            <numerusform>Repeats every %n day</numerusform>
            <numerusform>Repeats every %n days</numerusform>
        </translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+7"/>
        <source>Repeats weekly on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Repeats weekly</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Repeats every %n week(s)</source>
        <translation>
            <numerusform>Repeats every %n week</numerusform>
            <numerusform>Repeats every %n weeks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+3"/>
        <source>Repeats every %n week(s) on %1</source>
        <translation>
            <numerusform>Repeats every %n week on %1</numerusform>
            <numerusform>Repeats every %n weeks on %1</numerusform>
        </translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Repeats monthly</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Repeats every %n month(s)</source>
        <translation>
            <numerusform>Repeats every %n month</numerusform>
            <numerusform>Repeats every %n months</numerusform>
        </translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Repeats monthly on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Repeats every %n month(s) on %1</source>
        <translation>
            <numerusform>Repeats every %n month on %1</numerusform>
            <numerusform>Repeats every %n months on %1</numerusform>
        </translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Repeats yearly</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Repeats every %n year(s)</source>
        <translation>
            <numerusform>Repeats every %n year</numerusform>
            <numerusform>Repeats every %n years</numerusform>
        </translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Repeats yearly in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Repeats every %n year(s) in %1</source>
        <translation>
            <numerusform>Repeats every %n year in %1</numerusform>
            <numerusform>Repeats every %n years in %1</numerusform>
        </translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 %2</source>
        <comment>a day of the year: the month&apos;s name and the day&apos;s number</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 of %2</source>
        <comment>days of a month, then the month&apos;s name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Repeats yearly on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Repeats every %n year(s) on %1</source>
        <translation>
            <numerusform>Repeats every %n year on %1</numerusform>
            <numerusform>Repeats every %n years on %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+11"/>
        <source>Repeats %n minute(s) after completion</source>
        <translation>
            <numerusform>Repeats %n minute after completion</numerusform>
            <numerusform>Repeats %n minutes after completion</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>Repeats %n hour(s) after completion</source>
        <translation>
            <numerusform>Repeats %n hour after completion</numerusform>
            <numerusform>Repeats %n hours after completion</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>Repeats %n day(s) after completion</source>
        <translation>
            <numerusform>Repeats %n day after completion</numerusform>
            <numerusform>Repeats %n days after completion</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>Repeats %n week(s) after completion</source>
        <translation>
            <numerusform>Repeats %n week after completion</numerusform>
            <numerusform>Repeats %n weeks after completion</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>Repeats %n month(s) after completion</source>
        <translation>
            <numerusform>Repeats %n month after completion</numerusform>
            <numerusform>Repeats %n months after completion</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>Repeats %n year(s) after completion</source>
        <translation>
            <numerusform>Repeats %n year after completion</numerusform>
            <numerusform>Repeats %n years after completion</numerusform>
        </translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1, counted from completion</source>
        <comment>a repetition&apos;s description, then how it is counted</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Repeats after completion by the rule “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Repeats by the rule “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%1 (%n occurrence(s) left)</source>
        <comment>a repetition&apos;s description, then how many times it still comes</comment>
        <translation>
            <numerusform>%1 (%n occurrence left)</numerusform>
            <numerusform>%1 (%n occurrences left)</numerusform>
        </translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 (until %2)</source>
        <comment>a repetition&apos;s description, then the day it ends</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+85"/>
        <source>The repetition rule says more than a simple repetition can.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>The repetition has no unit or count a rule can repeat by.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Objects/VLMTaskRepetition.cpp" line="+26"/>
        <source>The action does not repeat.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Repeats by a rule Velloc cannot read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/RowSupport/VLMDateTexts.cpp" line="+53"/>
        <source>Due</source>
        <comment>The label of an action&apos;s due date</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Planned</source>
        <comment>The label of an action&apos;s planned date</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Defer</source>
        <comment>The label of an action&apos;s defer date</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Completed</source>
        <comment>The label of an action&apos;s completion date</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dropped</source>
        <comment>The label of an action&apos;s drop date</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>No Project</source>
        <comment>An empty project field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Project</source>
        <comment>The label of an action&apos;s project field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Not Flagged</source>
        <comment>An empty flag field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Flagged</source>
        <comment>The label of an action&apos;s flag</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No Tags</source>
        <comment>An empty tags field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Tags</source>
        <comment>The label of an action&apos;s tags field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No Estimate</source>
        <comment>An empty estimate field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Estimate</source>
        <comment>The label of an action&apos;s estimate field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No Defer Date</source>
        <comment>An empty defer date field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No Due Date</source>
        <comment>An empty due date field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Not Completed</source>
        <comment>An empty completion date field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Does Not Repeat</source>
        <comment>An empty repetition field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Repeat</source>
        <comment>The label of an action&apos;s repetition field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No Note</source>
        <comment>An empty note field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Note</source>
        <comment>The label of an action&apos;s note field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No Notifications</source>
        <comment>An empty notifications field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Notifications</source>
        <comment>The label of an action&apos;s notifications field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No Planned Date</source>
        <comment>An empty planned date field</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Due Dates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Planned Dates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Defer Dates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Completion Dates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drop Dates</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+53"/>
        <source>%n available</source>
        <comment>A count of available actions</comment>
        <translation>
            <numerusform>%n available</numerusform>
            <numerusform>%n available</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+5"/>
        <source>%n due soon</source>
        <comment>A count of actions due soon</comment>
        <translation>
            <numerusform>%n due soon</numerusform>
            <numerusform>%n due soon</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+5"/>
        <source>%n overdue</source>
        <comment>A count of overdue actions</comment>
        <translation>
            <numerusform>%n overdue</numerusform>
            <numerusform>%n overdue</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Trees/VLMContentTreeControllers.cpp" line="-4"/>
        <source>Next Actions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Remaining</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Dropped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Any Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>More Than an Hour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No Estimate</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n Hour(s) or Less</source>
        <translation>
            <numerusform>%n Hour or Less</numerusform>
            <numerusform>%n Hours or Less</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n Minute(s) or Less</source>
        <translation>
            <numerusform>%n Minute or Less</numerusform>
            <numerusform>%n Minutes or Less</numerusform>
        </translation>
    </message>
    <message>
        <location line="+141"/>
        <source>Flagged and Unflagged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unflagged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Trees/VLMReviewTreeControllers.cpp" line="+461"/>
        <source>Mark Reviewed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+47"/>
        <location line="+12"/>
        <source>No review schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-7"/>
        <source>Review every minute</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Review every %n minute(s)</source>
        <translation>
            <numerusform>Review every %n minute</numerusform>
            <numerusform>Review every %n minutes</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Review every hour</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Review every %n hour(s)</source>
        <translation>
            <numerusform>Review every %n hour</numerusform>
            <numerusform>Review every %n hours</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Review every day</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Review every %n day(s)</source>
        <translation>
            <numerusform>Review every %n day</numerusform>
            <numerusform>Review every %n days</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Review every week</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Review every %n week(s)</source>
        <translation>
            <numerusform>Review every %n week</numerusform>
            <numerusform>Review every %n weeks</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Review every month</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Review every %n month(s)</source>
        <translation>
            <numerusform>Review every %n month</numerusform>
            <numerusform>Review every %n months</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Review every year</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+0"/>
        <source>Review every %n year(s)</source>
        <translation>
            <numerusform>Review every %n year</numerusform>
            <numerusform>Review every %n years</numerusform>
        </translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Never reviewed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Last reviewed today</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Last reviewed yesterday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Last reviewed on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+6"/>
        <source>%n project(s) left to review</source>
        <translation>
            <numerusform>%n project left to review</numerusform>
            <numerusform>%n projects left to review</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>All projects reviewed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No projects to review</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Trees/VLMSidebarTreeControllers.cpp" line="+568"/>
        <source>Change Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Trees/VLMSmartGroup.cpp" line="+63"/>
        <source>Active Projects</source>
        <comment>VLMTreeFilterNames</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Remaining Projects</source>
        <comment>VLMTreeFilterNames</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>All Projects</source>
        <comment>VLMTreeFilterNames</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Active Tags</source>
        <comment>VLMTreeFilterNames</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Available Tags</source>
        <comment>VLMTreeFilterNames</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>All Tags</source>
        <comment>VLMTreeFilterNames</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Trees/VLMSortingOptions.cpp" line="-10"/>
        <source>Outline Order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+67"/>
        <source>Flagged First</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-66"/>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+62"/>
        <source>By Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>By Due Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>By Defer Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>By Planned Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>By Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>By Date Added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Trees/VLMTreeControllerSorting.cpp" line="+144"/>
        <location line="+41"/>
        <source>Sort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Fetching/VLMInboxCleanup.cpp" line="+49"/>
        <source>Clean Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Pasteboard/VLMObjectLinks.cpp" line="+56"/>
        <source>The link cannot be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+67"/>
        <source>The link is not a valid URL.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The link is not a Velloc link.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The link names a place that Velloc links never name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The link does not name one item.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The link names a kind of item Velloc does not know.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The link&apos;s item identifier is not valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The link&apos;s database identifier is not valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The link&apos;s search text is too long.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The link holds a part “%1” that Velloc links never hold.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Pasteboard/VLMPasteboardItems.cpp" line="+69"/>
        <source>The copied items give a value “%1” that does not belong to such an item.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>The value “%1” of the copied items is not of the kind Velloc stores there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The styled note of a copied item cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>An attachment of the copied items has a name that is not safe for a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The location of a copied tag is out of range.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>A copied item has a status Velloc does not know.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>The repetition of a copied item cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The items cannot be pasted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The items cannot be pasted there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+95"/>
        <location line="+161"/>
        <source>The items cannot be copied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-115"/>
        <source>The items are nested too deeply to be copied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>There are too many items to copy at once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>An item has a name or note too long to copy.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+84"/>
        <source>There is nothing to copy.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>The items are too large to copy at once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+38"/>
        <source>A folder cannot be put inside a project, an action or the inbox.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A tag can only be put among tags.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A folder cannot be put among tags.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A project cannot be put among tags.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>These items cannot be put there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+362"/>
        <source>There is no database to paste into.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The place to paste into no longer exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>There is nothing to paste.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Pasteboard/VLMPasteboardItemsCoding.cpp" line="+160"/>
        <source>The data is not well-formed XML (line %1): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The data holds an element “%1” of another vocabulary.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The data declares a document type, which pasted data never does.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The data refers to an entity, which pasted data never does.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The data holds a processing instruction, which pasted data never does.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The data holds text outside of any value (line %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>The data is not a list of copied items.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The copied items do not say which version of the format they are in.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The copied items were written by a newer version of Velloc.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The copied items name their database with an identifier that is too long.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The copied items refer to too many tags.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>The data goes on after the copied items.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>A tag of the copied items has an identifier that is too long.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>A tag of the copied items holds an element “%1” that does not belong there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>A tag of the copied items is nested too deeply.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>A tag of the copied items has no name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>A text of the copied items cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>A value of the copied items is too long.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The copied items give the value “%1” twice.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>The value “%1” of the copied items has a type Velloc does not know.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The value “%1” of the copied items cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>The copied items hold an element “%1” where only values belong.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>An attachment of the copied items has an identifier that is too long.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>The file of an attachment of the copied items cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The attachments of the copied items are too large.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>An attachment of the copied items holds an element “%1” that does not belong there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>An attachment of the copied items has no name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+34"/>
        <source>The copied items hold an element “%1” that Velloc does not know.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The copied items are nested too deeply.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>There are too many copied items.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>An item of the copied items has an identifier that is too long.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <location line="+44"/>
        <source>An item of the copied items refers to a tag that is not listed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-42"/>
        <source>An item of the copied items has too many tags.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>An item of the copied items has too many alarms.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>An item of the copied items has too many attachments.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The copied items put an item inside one that cannot hold it (line %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>An item of the copied items holds an element “%1” that does not belong there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+63"/>
        <source>The copied items are too large to paste.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The data is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Pasteboard/VLMTaskPaperReader.cpp" line="+140"/>
        <source>The text is too large to paste.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <source>The text has too many lines to paste.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The text is indented too deeply to paste.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>The text holds nothing to paste.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+39"/>
        <source>A line of the text is too long to paste.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/External/VLEExternalAction.cpp" line="+123"/>
        <source>There is no action with that identifier.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+76"/>
        <source>Change from Outside Velloc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/External/VLEPlistPresenter.cpp" line="+112"/>
        <source>The folder shared with other Velloc programs cannot be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+77"/>
        <source>It is not a property list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>It is of a version this Velloc does not know.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>It holds no list of entries.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>It holds more entries than Velloc reads.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>One of its entries is not a dictionary.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>It is larger than Velloc reads.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>It is not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The file “%1” shared with other Velloc programs is damaged. It was kept as “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The file “%1” shared with other Velloc programs is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The file shared with other Velloc programs is in use.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Too many changes are waiting for Velloc to apply them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open Velloc so that it applies them, then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+72"/>
        <source>The file shared with other Velloc programs cannot be removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Notifications/VLMCompositeNotificationDataSource.cpp" line="-2"/>
        <source>Now Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Time to Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Reminder</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location filename="../Frameworks/VellocModel/Notifications/VLMNotifiable.cpp" line="+125"/>
        <source>%1 (%n&#xa0;remaining)</source>
        <comment>notification body: an item&apos;s name and how many of its actions remain</comment>
        <translation>
            <numerusform>%1 (%n&#xa0;remaining)</numerusform>
            <numerusform>%1 (%n&#xa0;remaining)</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Objects/VLMAlarm.cpp" line="+145"/>
        <source>Snoozed until %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>When due</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 before due</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 after due</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>When available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 before available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 after available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>When planned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 before planned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 after planned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unknown notification</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location line="+11"/>
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 and %n more</numerusform>
            <numerusform>%1 and %n more</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocModel/Pasteboard/VLMURLParser.cpp" line="+29"/>
        <source>The URL cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+97"/>
        <source>Its query is longer than Velloc reads.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>It holds more parameters than Velloc reads.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>One of its parameters is not encoded correctly.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>One of its parameters has no name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+24"/>
        <source>It is not a Velloc link that adds an action.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+154"/>
        <source>No database is open to show the linked item.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The link is to an item of another database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>There is no item with the identifier given in the link.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VellocUI</name>
    <message>
        <location filename="../Frameworks/VellocUI/WelcomeView.cpp" line="+21"/>
        <source>Welcome to Velloc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Collect what you have to do, organise it into projects and tags, and work through it in perspectives.
To begin, set up your database.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Create a New Database on This Computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Copy the Database of a Previous Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set Up Sync with a Server…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sync is not available in this version yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../Frameworks/VellocUI/PerspectiveNavbarView.cpp" line="+273"/>
        <source>Perspectives</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
