-- The demo's user kinds and pass-number prefixes (columns of the pass office).
-- Format: a statement ends with a line that holds only "@".

update CLITYPES set INDICATION = '1', PREFCARD = 'С' where CLI_KIND = 1
@
update CLITYPES set INDICATION = '0', PREFCARD = 'О' where CLI_KIND = 2
@
-- Type 3 is the visitors' (the card import gives it to a row without a
-- personnel number); vehicles have a type of their own.
update CLITYPES set INDICATION = '4', PREFCARD = 'П' where CLI_KIND = 3
@
update CLITYPES set INDICATION = '1', PREFCARD = 'В' where CLI_KIND = 4
@
update CLITYPES set INDICATION = '4', PREFCARD = 'Г' where CLI_KIND = 5
@
update CLITYPES set INDICATION = '3', PREFCARD = 'Т' where CLI_KIND = 6
@
-- The demo's operator has a name: the journals write "Васильева Е.П." where
-- they name the operator so, the login "admin" where the desks write it.
update TabOper set F_NAME = 'Васильева', S_NAME = 'Елена', M_NAME = 'Петровна' where OPER_ID = 1
@
