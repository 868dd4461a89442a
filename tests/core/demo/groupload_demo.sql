-- The demo's outside organisations with their file-forms (demo/Файлы-формы),
-- a staff member whose lost card was replaced, and a card collector.
-- Format: a statement ends with a line that holds only "@".

insert into AlienOrg (ORG_ID, NAME, CLI_KIND, LEVEL_KD, DATE_START, DATE_END) values (gen_id(GEN_AlienOrg, 1), 'ООО "Монтажстрой"', 2, 1, '2026-01-01', '2027-06-30')
@
insert into AlienOrg (ORG_ID, NAME, CLI_KIND, LEVEL_KD, DATE_START, DATE_END) values (gen_id(GEN_AlienOrg, 1), 'ЗАО Чистый дом', 2, 1, '2026-01-01', null)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, CLI_KIND, LOST_KD, BLOCK, FIRM_ID) values (0, 3100201, '002F4E29', '', 'Карта утеряна (неисправна)', '', '', 32, 1, '1', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, DEPAR, JOB, LEVEL_KD, CLI_KIND, LOST_KD, BLOCK, FIRM_ID) values (0, 3100202, '002F4E2A', '', 'Кузнецов', 'Олег', 'Игоревич', 'Цех №1', 'Токарь', 1, 1, '0', 0, 1)
@
insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, TABN, CLI_KIND, PLANT_ID, DEPARTMENT_ID, PROFESSION_ID, CLI_N, CARD_STS, GettingDATE) select gen_id(GEN_PERSONNEL, 1), '1', 'Кузнецов', 'Олег', 'Игоревич', '205', 1, 1, 3, 41, N, 1, '2026-12-01' from CLITAB where CODE = 3100202
@
insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, DATE_END, REASON, CELLPOSITION, FIO_OPER, FIO_OPER_END) select gen_id(GEN_HIST_PCARD, 1), p.USER_ID, c.N, '2026-09-01 09:00', 1, '2026-12-01 10:15', '1', 'С-12', 'Васильева Е.П.', 'Васильева Е.П.' from PERSONNEL p, CLITAB c where p.TABN = '205' and c.CODE = 3100201
@
insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, CELLPOSITION, FIO_OPER) select gen_id(GEN_HIST_PCARD, 1), p.USER_ID, c.N, '2026-12-01 10:15', 1, 'С-13', 'Васильева Е.П.' from PERSONNEL p, CLITAB c where p.TABN = '205' and c.CODE = 3100202
@
insert into CARD_RETURN (SNSN, EV_N) values (1002, 10)
@
