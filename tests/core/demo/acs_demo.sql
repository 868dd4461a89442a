-- The demo's ACS: doors, user types and a few free cards.
-- Format: a statement ends with a line that holds only "@".

insert into DOORSTAB (N, OPIS, SNSN, FIRM_ID) values (1, 'Проходная, вход', 1001, 1)
@
insert into DOORSTAB (N, OPIS, SNSN, FIRM_ID) values (2, 'Проходная, выход', 1002, 1)
@
insert into DOORSTAB (N, OPIS, SNSN, FIRM_ID) values (3, 'Склад', 1003, 1)
@
insert into DOORSTAB (N, OPIS, SNSN, FIRM_ID) values (4, 'Административный корпус', 1004, 1)
@
insert into DOORSTAB (N, OPIS, SNSN, FIRM_ID) values (5, 'Въезд транспорта', 1005, 1)
@
insert into CLITYPES (CLI_KIND, KIND_OPIS) values (1, 'Сотрудники')
@
insert into CLITYPES (CLI_KIND, KIND_OPIS) values (2, 'Сторонние организации')
@
insert into CLITYPES (CLI_KIND, KIND_OPIS) values (3, 'Транспорт')
@
insert into CLITYPES (CLI_KIND, KIND_OPIS) values (4, 'Выбывшие')
@
insert into CLITYPES (CLI_KIND, KIND_OPIS) values (5, 'Гости')
@
set generator G_CLITYPES_N to 5
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, LOST_KD, BLOCK, FIRM_ID) values (0, 10597057, '00A1B2C1', '', 'Свободная карта', '', '', 32, '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, LOST_KD, BLOCK, FIRM_ID) values (0, 10597058, '00A1B2C2', '', 'Свободная карта', '', '', 32, '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, LOST_KD, BLOCK, FIRM_ID) values (0, 10597059, '00A1B2C3', '', 'Свободная карта', '', '', 32, '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, LOST_KD, BLOCK, FIRM_ID) values (0, 10597060, '00A1B2C4', '', 'Свободная карта', '', '', 32, '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, LOST_KD, BLOCK, FIRM_ID) values (0, 10597061, '00A1B2C5', '', 'Свободная карта', '', '', 32, '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, LOST_KD, BLOCK, FIRM_ID) values (0, 10597062, '00A1B2C6', '', 'Свободная карта', '', '', 32, '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, LOST_KD, BLOCK, FIRM_ID) values (0, 10597063, '00A1B2C7', '', 'Свободная карта', '', '', 32, '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, LOST_KD, BLOCK, FIRM_ID) values (0, 10597064, '00A1B2C8', '', 'Свободная карта', '', '', 32, '0', 0, 1)
@
-- The demo's ACS server is the listener program on this computer.
update COMPTAB set COMPNAME='127.0.0.1'
@
