-- The demo's card registry: lost cards waiting for a new code, staff whose
-- cards expire within days, and blocked cards whose validity has passed (the
-- start-up gives them their final block), turners of the department "Цех №1".
-- Dates follow the day the demo is made. Format: a statement ends with a line that holds only "@".

insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, LOST_KD, BLOCK, FIRM_ID) values (0, 10597070, '00A1B2CE', '', 'Карта утеряна (неисправна)', '', '', 32, '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, LOST_KD, BLOCK, FIRM_ID) values (0, 10597071, '00A1B2CF', '', 'Карта утеряна (неисправна)', '', '', 32, '0', 0, 1)
@
execute block as
  declare i integer = 0;
  declare n integer;
  declare lvl integer;
  declare sts integer;
  declare exp date;
  declare uid integer;
  declare patronymic varchar(64);
begin
  while (i < 4) do
  begin
    -- 0, 1: active, expiring in 2 and 5 days; 2, 3: blocked, expired.
    lvl = iif(i < 2, 1, 32);
    -- Анна and Мария are daughters, Пётр and Олег sons.
    patronymic = iif(i = 0 or i = 3, 'Сергеевна', 'Сергеевич');
    sts = iif(i < 2, 1, iif(i = 2, 1, 3));
    exp = cast('today' as date) + iif(i = 0, 2, iif(i = 1, 5, -3 - i));
    n = gen_id(G_CLITAB_N, 1);
    uid = gen_id(GEN_PERSONNEL, 1);
    insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, DEPAR, JOB, LEVEL_KD, CLI_KIND,
                        LOST_KD, DATE_KD, BLOCK, FIRM_ID)
      values (:n, 3100400 + :i, decode(:i, 0, '002F4EF0', 1, '002F4EF1', 2, '002F4EF2', '002F4EF3'), '20' || :i,
              decode(:i, 0, 'Смирнова', 1, 'Кузнецов', 2, 'Соколов', 'Попова'),
              decode(:i, 0, 'Анна', 1, 'Пётр', 2, 'Олег', 'Мария'), :patronymic, 'Цех №1', 'Токарь',
              :lvl, 1, '0', '2020-01-15', 0, 1);
    insert into CLI_EXPIRE (CLI_N, EXPDATETIME) values (:n, :exp);
    insert into PERSONNEL (USER_ID, INDICATION, CLI_N, F_NAME, S_NAME, M_NAME, TABN, CLI_KIND, PLANT_ID,
                           DEPARTMENT_ID, PROFESSION_ID, CARD_STS, LEVEL_KD, GettingDATE)
      values (:uid, '1', :n, decode(:i, 0, 'Смирнова', 1, 'Кузнецов', 2, 'Соколов', 'Попова'),
              decode(:i, 0, 'Анна', 1, 'Пётр', 2, 'Олег', 'Мария'), :patronymic, '90' || :i, 1, 1, 3, 41,
              :sts, iif(:i < 2, null, 5), '2020-01-15');
    insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, FIO_OPER)
      values (gen_id(GEN_HIST_PCARD, 1), :uid, :n, '2020-01-15', :sts, 'Васильева Е.П.');
    i = i + 1;
  end
end
@
