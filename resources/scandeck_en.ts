<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The English plural forms of the messages that count something; the sources are the texts
     of the tr() calls. -->
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>scandeck::TZarevoZodeWork</name>
    <message numerus="yes">
        <source>%n row(s) were not saved: a module holds no more than %1 rows.</source>
        <translation>
            <numerusform>%n row was not saved: a module holds no more than %1 rows.</numerusform>
            <numerusform>%n rows were not saved: a module holds no more than %1 rows.</numerusform>
        </translation>
    </message>
</context>
</TS>
