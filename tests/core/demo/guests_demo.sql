-- Guest passes of yesterday and today with their passages: a card
-- returned through the demo's collector, a card still out and issued again,
-- a paper pass, a card issued today. Format: a statement ends with a line
-- that holds only "@".
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, CLI_KIND, LOST_KD, BLOCK, FIRM_ID) values (0, 3300101, '00325B05', 'Г-21', 'Гость', '', '', 5, 5, '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, CLI_KIND, LOST_KD, BLOCK, FIRM_ID) values (0, 3300102, '00325B06', 'Г-22', 'Гость', '', '', 5, 5, '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, CLI_KIND, LOST_KD, BLOCK, FIRM_ID) values (0, 3300103, '00325B07', 'Г-23', 'Гость', '', '', 5, 5, '0', 0, 1)
@
insert into VISITORS (N, FAMNAME, GIVENNAME, MIDNAME, DEPTORENT, NAMESPEC, APPLIER, APPDEPT, ISHOST, PASSPORT, PLANT_ID) values (7001, 'Орлов', 'Денис', 'Павлович', 'ООО "Техсервис"', 'Наладчик', 9001, 3, 1, '4510 123456', 1)
@
insert into BP_REQUEST (N, F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, WRPHONE, APPLIER, INDICATION, APPDEPT, PLANT_ID, NickName) values (7001, 'Белова', 'Ирина', 'Олеговна', 'ИП О''Нил', 'Аудитор', '4511 654321', 'W', 9002, '1', 3, 1, 'admin')
@
insert into CARDLOG (N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, REASON_ID, Nickname, DEPARTMENT_ID, ORG_ID, DT_RETURN, FIO_OPER_RETURN, COMP, PLANT_ID, WRPHONE, COMM, BLANK) values (gen_id(G_CARDLOG_N, 1), cast('YESTERDAY' as date) + 540/1440.0, 'ООО "Техсервис"', 'Орлов', 'Денис', 'Павлович', 'Г-21', 3300101, 1, 7001, 'admin', 3, null, cast('YESTERDAY' as date) + 750/1440.0, 'Васильева Е.П.', 'PC-1', 1, 'W', 'Наладка станка', 101)
@
insert into CARDLOG (N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, REASON_ID, Nickname, DEPARTMENT_ID, ORG_ID, DT_RETURN, FIO_OPER_RETURN, COMP, PLANT_ID, WRPHONE, COMM, BLANK) values (gen_id(G_CARDLOG_N, 1), cast('YESTERDAY' as date) + 600/1440.0, 'ИП О''Нил', 'Белова', 'Ирина', 'Олеговна', 'Г-22', 3300102, 2, 7001, 'admin', null, 2, null, null, 'PC-1', 1, 'P', '', 102)
@
insert into CARDLOG (N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, REASON_ID, Nickname, DEPARTMENT_ID, ORG_ID, DT_RETURN, FIO_OPER_RETURN, COMP, PLANT_ID, WRPHONE, COMM, BLANK) values (gen_id(G_CARDLOG_N, 1), cast('YESTERDAY' as date) + 660/1440.0, 'ЗАО Чистый дом', 'Ким', 'Сергей', '', 'NoCard', 15, 0, null, 'admin', 7, null, null, null, 'PC-1', 1, null, 'Разовый', 103)
@
insert into CARDLOG (N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, REASON_ID, Nickname, DEPARTMENT_ID, ORG_ID, DT_RETURN, FIO_OPER_RETURN, COMP, PLANT_ID, WRPHONE, COMM, BLANK) values (gen_id(G_CARDLOG_N, 1), cast('YESTERDAY' as date) + 840/1440.0, 'АО "Энергия"', 'Захаров', 'Пётр', 'Ильич', 'Г-22', 3300102, 0, null, 'admin', 7, null, null, null, 'PC-1', 1, null, '', 104)
@
insert into CARDLOG (N, DT, DEPTORENT, FAMNAME, GIVENNAME, MIDNAME, CARDNUM, CARDCODE, REASON, REASON_ID, Nickname, DEPARTMENT_ID, ORG_ID, DT_RETURN, FIO_OPER_RETURN, COMP, PLANT_ID, WRPHONE, COMM, BLANK) values (gen_id(G_CARDLOG_N, 1), cast('TODAY' as date) + 510/1440.0, 'ООО "Техсервис"', 'Орлов', 'Денис', 'Павлович', 'Г-23', 3300103, 1, 7001, 'admin', 3, null, null, null, 'PC-1', 1, 'W', '', 105)
@
insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT, NUMBER_) select 0, cast('YESTERDAY' as date) + 545/1440.0, '1', 7, 1001, N, 'Проходная, вход', 'Гость ' || NUMBER_, NUMBER_ from CLITAB where CODE = 3300101
@
insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT, NUMBER_) select 0, cast('YESTERDAY' as date) + 740/1440.0, '1', 8, 1002, N, 'Проходная, выход', 'Гость ' || NUMBER_, NUMBER_ from CLITAB where CODE = 3300101
@
insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT, NUMBER_) select 0, cast('YESTERDAY' as date) + 745/1440.0, '1', 10, 1002, N, 'Проходная, выход', 'Гость ' || NUMBER_, NUMBER_ from CLITAB where CODE = 3300101
@
insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT, NUMBER_) select 0, cast('YESTERDAY' as date) + 605/1440.0, '1', 7, 1001, N, 'Проходная, вход', 'Гость ' || NUMBER_, NUMBER_ from CLITAB where CODE = 3300102
@
insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT, NUMBER_) select 0, cast('YESTERDAY' as date) + 700/1440.0, '1', 7, 1003, N, 'Склад', 'Гость ' || NUMBER_, NUMBER_ from CLITAB where CODE = 3300102
@
insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT, NUMBER_) select 0, cast('YESTERDAY' as date) + 780/1440.0, '1', 8, 1002, N, 'Проходная, выход', 'Гость ' || NUMBER_, NUMBER_ from CLITAB where CODE = 3300102
@
insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT, NUMBER_) select 0, cast('YESTERDAY' as date) + 850/1440.0, '1', 7, 1001, N, 'Проходная, вход', 'Гость ' || NUMBER_, NUMBER_ from CLITAB where CODE = 3300102
@
insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT, NUMBER_) select 0, cast('YESTERDAY' as date) + 1065/1440.0, '1', 8, 1002, N, 'Проходная, выход', 'Гость ' || NUMBER_, NUMBER_ from CLITAB where CODE = 3300102
@
insert into LOGTAB (N, DT, LOGTYPE, EV_N, POBJ_N, CLI_N, POBJ_TEXT, CLI_TEXT, NUMBER_) select 0, cast('TODAY' as date) + 515/1440.0, '1', 7, 1001, N, 'Проходная, вход', 'Гость ' || NUMBER_, NUMBER_ from CLITAB where CODE = 3300103
@
